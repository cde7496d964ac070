/*
 * Checks how project files are read into the project and execute records and written back, byte
 * for byte where the layout matters. The fixture puts a file into a temporary folder that serves
 * as C:, reads it into cleared records and leaves the assertions to each test. A fixed clock
 * supplies the current time, because missing dates on reading and an unset PreviousExecuted on
 * writing both take it. Reading and writing are not mirror images: a Version of 2 is read as 2 but
 * written as 1.
 */
#include "support/ManualClock.h"
#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

class ProjectFormatTest : public testing::Test {
protected:
    // The body runs after the members are built, so scopedClock is already in place when the time
    // is set. A quarter has an exact binary form, which lets the tests compare dates with
    // EXPECT_EQ.
    ProjectFormatTest() { clock.now = 45000.25; }

    // Writes a project file on C: and reads it back into fresh records.
    void Read(const std::string& content)
    {
        WriteHostFile(prefix.HostOfC("C:\\p\\a.prj"), content);
        // Both records are cleared so that a test calling Read more than once, as the one on
        // appointed times does, cannot pass on values left by its previous file.
        project = {};
        execute = {};
        ReadProjectFile("C:\\p\\a.prj", project, execute);
    }

    TTempPrefix prefix;
    TManualClock clock;
    // Members are built in declaration order and destroyed in reverse, so clock has to stay above
    // the scope that is made from it.
    TScopedClock scopedClock {clock};
    TZProjectSection project;
    TZExecuteSection execute;
};

// The constant holds six lines, the third and sixth of them empty; SaveCommentHeader adds one more
// line end, which makes seven.
TEST_F(ProjectFormatTest, HeadersAreSevenLinesEndingInThreeLineEnds)
{
    const AnsiString expected = ";Pelmor for Windows 9x/NT Initilization File\r\n"
                                ";(C) All rights reserved.\r\n"
                                "\r\n" +
                                Ansi(";このファイルを直接改変すると，予期しない動作を招くことになるかもしれ\r\n"
                                     ";ません。出来るだけいじらないようにして下さい。\r\n") +
                                "\r\n";
    EXPECT_EQ(ListFileHeader, expected);
    EXPECT_EQ(ProjectFileHeader.substr(0, ProjectFileHeader.find("\r\n")), ";Pelmor for Windows 9x/NT Project File");

    SaveCommentHeader("C:\\list.prj", ListFileHeader);
    const std::string bytes = ReadHostFile(prefix.HostOfC("C:\\list.prj"));
    EXPECT_EQ(bytes, expected + "\r\n");
    EXPECT_EQ(bytes.substr(bytes.size() - 6), "\r\n\r\n\r\n");
    // The last six bytes end the final text line and two empty lines. The two bytes before them
    // must belong to the text, which rules out a fourth line end.
    EXPECT_NE(bytes.substr(bytes.size() - 8, 2), "\r\n");
}

// The file has no [ExecuteOption] section at all, and the execute fields get their defaults just
// the same. Three of the dates fall back to the clock, while PreviousExecuted becomes 0.
TEST_F(ProjectFormatTest, MissingKeysGiveTheReadingDefaults)
{
    Read("[Project]\r\n");
    EXPECT_EQ(project.Version, 1);
    EXPECT_EQ(project.Name, "");
    EXPECT_EQ(project.FirstCreatedDate, 45000.25);
    EXPECT_EQ(project.UpdateDate, 45000.25);
    EXPECT_EQ(project.PreviousExecuted, 0);
    EXPECT_EQ(project.LastExecutedDate, 45000.25);
    EXPECT_EQ(project.SourceItems, 0);
    EXPECT_FALSE(project.Compression);
    EXPECT_EQ(project.ErrorRange, 3);
    EXPECT_EQ(project.DelayDelete, 0);
    EXPECT_EQ(execute.Appointment, 0);
    EXPECT_EQ(execute.Interval, 90);
    EXPECT_EQ(execute.IdleTime, 5);
    EXPECT_EQ(execute.PerfectInterval, 5);
    EXPECT_EQ(execute.NormalDone, 0);
    EXPECT_EQ(execute.MaxHistory, 0);
    EXPECT_FALSE(execute.ExecuteOnStarting);
    EXPECT_TRUE(execute.Times.empty());
}

// Integers are accepted in decimal, as $1F (31) and as 0x1. A flag is true for a nonzero number,
// so 2 and -1 both count, while the word yes is no number and leaves ConfirmDeleteFile false.
TEST_F(ProjectFormatTest, EveryKeyIsReadIntoItsField)
{
    Read("[Project]\r\nName=" + Ansi("毎日") + "\r\nVersion=2\r\nFirstCreatedDate=38353.5\r\nUpdateDate=38354\r\n"
         "PreviousExecuted=38355.25\r\nLastExecutedDate=38356\r\nDestination=D:\\Backup\r\n"
         "HistoryDestination=D:\\History\r\nSourceItems=$1F\r\nCompression=2\r\nConfirmFileCheck=-1\r\n"
         "ConfirmDeleteFile=yes\r\nCheckDestinationSerial=0x1\r\nDestinationSerial=1234-ABCD\r\n"
         "HistoryDestinationSerial=X\r\nErrorRange=7\r\nDelayDelete=12\r\n"
         "[ExecuteOption]\r\nAppointment=5\r\nInterval=70000\r\nIdleTime=260\r\nPerfectInterval=30\r\n"
         "NormalDone=3\r\nMaxHistory=100000\r\nExecuteOnStarting=1\r\n");
    EXPECT_EQ(project.Name, Ansi("毎日"));
    EXPECT_EQ(project.Version, 2);
    EXPECT_EQ(project.FirstCreatedDate, 38353.5);
    EXPECT_EQ(project.UpdateDate, 38354);
    EXPECT_EQ(project.PreviousExecuted, 38355.25);
    EXPECT_EQ(project.LastExecutedDate, 38356);
    EXPECT_EQ(project.Destination, "D:\\Backup");
    EXPECT_EQ(project.HistoryDestination, "D:\\History");
    EXPECT_EQ(project.SourceItems, 31);
    EXPECT_TRUE(project.Compression);
    EXPECT_TRUE(project.ConfirmFileCheck);
    EXPECT_FALSE(project.ConfirmDeleteFile);
    EXPECT_TRUE(project.CheckDestinationSerial);
    EXPECT_EQ(project.DestinationSerial, "1234-ABCD");
    EXPECT_EQ(project.HistoryDestinationSerial, "X");
    EXPECT_EQ(project.ErrorRange, 7);
    EXPECT_EQ(project.DelayDelete, 12);
    EXPECT_EQ(execute.Appointment, apWeight4 | apWeight1);
    // Narrow fields keep only the low bits: 70000 becomes 4464 in 16 bits, and 260 becomes 4 in 8
    // bits. MaxHistory is wide enough to keep 100000.
    EXPECT_EQ(execute.Interval, 70000 & 0xFFFF);
    EXPECT_EQ(execute.IdleTime, 260 & 0xFF);
    EXPECT_EQ(execute.PerfectInterval, 30);
    EXPECT_EQ(execute.NormalDone, 3);
    EXPECT_EQ(execute.MaxHistory, 100000);
    EXPECT_TRUE(execute.ExecuteOnStarting);
}

// A number decodes as a whole or not at all, so 12abc gives the default 0 and not 12. 9999999999
// does not fit 32 bits and gives 90, whereas a 70000 decodes first and is cut to the field's width
// afterwards.
TEST_F(ProjectFormatTest, ValuesThatDoNotDecodeGiveTheDefault)
{
    Read("[Project]\r\nVersion=abc\r\nSourceItems=12abc\r\nFirstCreatedDate=yesterday\r\nErrorRange=\r\n"
         "[ExecuteOption]\r\nInterval=9999999999\r\n");
    EXPECT_EQ(project.Version, 1);
    EXPECT_EQ(project.SourceItems, 0);
    EXPECT_EQ(project.FirstCreatedDate, 45000.25);
    EXPECT_EQ(project.ErrorRange, 3);
    EXPECT_EQ(execute.Interval, 90);
}

struct TAppointmentCase {
    // Also the suffix of the generated test name, so it must be unique among the rows and made of
    // letters and digits.
    const char* name;
    friend void PrintTo(const TAppointmentCase& c, std::ostream* os) { *os << c.name; }
    std::int32_t value;
    TZAppointments flags;
};

class AppointmentTest : public testing::TestWithParam<TAppointmentCase> {};

TEST_P(AppointmentTest, Decodes)
{
    EXPECT_EQ(DecodeAppointment(GetParam().value), GetParam().flags) << GetParam().value;
}

// Values past 7 are clamped, not masked: 8 gives 7, where its low three bits would give 0.
// Negative values give 0, although the low bits of -1 are all set.
INSTANTIATE_TEST_SUITE_P(Cases, AppointmentTest,
                         testing::Values(TAppointmentCase {"None", 0, 0},
                                         TAppointmentCase {"Weight1", 1, apWeight1},
                                         TAppointmentCase {"Weights2And1", 3, apWeight2 | apWeight1},
                                         TAppointmentCase {"Weights4And1", 5, apWeight4 | apWeight1},
                                         TAppointmentCase {"All", 7, 7}, TAppointmentCase {"BeyondAll", 8, 7},
                                         TAppointmentCase {"FarBeyond", 100, 7},
                                         TAppointmentCase {"Largest", INT32_MAX, 7},
                                         TAppointmentCase {"Negative", -1, 0},
                                         TAppointmentCase {"Smallest", INT32_MIN, 0}),
                         [](const auto& row) { return std::string(row.param.name); });

// Times are read from index 0 until a TimeN key is missing. Time2 is absent here, so Time3 is not
// reached and two entries result.
TEST_F(ProjectFormatTest, AppointedTimesRunUpToTheFirstGap)
{
    Read("[ExecuteOption]\r\nTime0=0.25\r\nDay0=300\r\nWeekDay0-1=1\r\nWeekDay0-7=1\r\nWeekDay0-3=yes\r\n"
         "Time1=0.5\r\nTime3=0.75\r\n");
    ASSERT_EQ(execute.Times.size(), 2u);
    EXPECT_EQ(execute.Times[0].Time, 0.25);
    EXPECT_EQ(execute.Times[0].Day, 44);   // the low 8 bits of 300
    EXPECT_TRUE(execute.Times[0].WeekDay[1]);
    EXPECT_FALSE(execute.Times[0].WeekDay[3]);
    EXPECT_TRUE(execute.Times[0].WeekDay[7]);
    EXPECT_EQ(execute.Times[1].Time, 0.5);
    EXPECT_EQ(execute.Times[1].Day, 0);

    // Without Time0 the gap comes at once, and Time1 is not looked at.
    Read("[ExecuteOption]\r\nTime1=0.5\r\n");
    EXPECT_TRUE(execute.Times.empty());

    // The presence of the key counts, not its value: an empty Time0 still makes an entry, with
    // time 0. The lower-case spelling matches as well.
    Read("[ExecuteOption]\r\ntime0=\r\n");
    ASSERT_EQ(execute.Times.size(), 1u);
    EXPECT_EQ(execute.Times[0].Time, 0);
}

// Three fields do not come out as they were set: Version 2 is written as 1, a PreviousExecuted of
// 0 becomes the clock's time, and ExtraText has no key in the file.
TEST_F(ProjectFormatTest, ANewProjectSectionIsWrittenInSaveOrder)
{
    TZProjectSection p;
    p.Name = "Daily";
    p.Version = 2;
    p.FirstCreatedDate = 38353.5;
    p.UpdateDate = 38354;
    p.PreviousExecuted = 0;
    p.LastExecutedDate = 0.25;
    p.Destination = "D:\\B";
    p.SourceItems = -3;
    p.Compression = true;
    p.ErrorRange = 3;
    p.ExtraText = "never written";
    MakeHostDirs(prefix.HostOfC("C:\\p"));
    WriteProjectSection("C:\\p\\new.prj", p);
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\p\\new.prj")),
              "[Project]\r\nName=Daily\r\nVersion=1\r\nFirstCreatedDate=38353.5\r\nUpdateDate=38354\r\n"
              "PreviousExecuted=45000.25\r\nLastExecutedDate=0.25\r\nDestination=D:\\B\r\nHistoryDestination=\r\n"
              "SourceItems=-3\r\nCompression=1\r\nConfirmFileCheck=0\r\nConfirmDeleteFile=0\r\n"
              "CheckDestinationSerial=0\r\nDestinationSerial=\r\nHistoryDestinationSerial=\r\nErrorRange=3\r\n"
              "DelayDelete=0\r\n");
}

// Keys already in the section get their new values where they stand, and missing ones follow the
// last existing line. Version therefore lands after Custom, a key that the record does not know.
TEST_F(ProjectFormatTest, SavingLeavesTheRestOfAnExistingFileInPlace)
{
    const std::string before = ";mine\r\n[ExecuteOption]\r\nAppointment=5\r\n\r\n[Project]\r\nUpdateDate=1\r\n"
                               "Name=Old\r\nCustom=keep\r\n";
    WriteHostFile(prefix.HostOfC("C:\\p\\a.prj"), before);
    TZProjectSection p;
    p.Name = "New";
    p.PreviousExecuted = 38000;
    WriteProjectSection("C:\\p\\a.prj", p);
    const std::string after = ReadHostFile(prefix.HostOfC("C:\\p\\a.prj"));
    // The first 60 bytes reach into the UpdateDate key but stop before its value, so they must not
    // change.
    EXPECT_EQ(after.substr(0, 60), before.substr(0, 60));
    EXPECT_EQ(after.find("[Project]\r\nUpdateDate=0\r\nName=New\r\nCustom=keep\r\nVersion=1\r\n"), before.find("[Project]"));
    EXPECT_NE(after.find("PreviousExecuted=38000\r\n"), std::string::npos);
}

} // namespace
