/*
 * Pins down how the [Lists] section of an old project list becomes a plan: rows that pair an
 * original path with a path in the target folder. Table-driven cases cover the default target
 * folder, the comparison of two plans and the cut of a key into a file name. The fixture cases
 * write a list into a temporary prefix and read it back through its Windows path. The long-list
 * cases overrun the key buffer, where the rows read fall short of the projects counted.
 */
#include "migration/MigrationPlan.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Paths here are Shift-JIS bytes, and this character ends in the byte of the path delimiter. Code
// that looked at single bytes would see a delimiter inside a name, or at the end of a folder that
// has none.
const AnsiString kHyo = "\x95\x5C";   // 表, second byte "\"

struct TFolderCase {
    const char* name;
    // GoogleTest finds this by argument-dependent lookup and prints the row's name when a case
    // fails; without it the row would be dumped as raw bytes.
    friend void PrintTo(const TFolderCase& c, std::ostream* os) { *os << c.name; }
    AnsiString appData;
    AnsiString expected;
};

class DefaultTargetFolderTest : public testing::TestWithParam<TFolderCase> {};

TEST_P(DefaultTargetFolderTest, AppendsPelmorAndADelimiter)
{
    // A delimiter goes in only where the folder does not end in one, so both spellings of
    // Application Data give one result. An empty folder still gets it and becomes "\Pelmor\", and
    // a folder ending in kHyo counts as having none.
    EXPECT_EQ(DefaultTargetFolder(GetParam().appData), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultTargetFolderTest,
    testing::Values(
        TFolderCase {.name = "WithoutDelimiter",
                     .appData = "C:\\Documents and Settings\\u\\Application Data",
                     .expected = "C:\\Documents and Settings\\u\\Application Data\\Pelmor\\"},
        TFolderCase {.name = "WithDelimiter",
                     .appData = "C:\\Documents and Settings\\u\\Application Data\\",
                     .expected = "C:\\Documents and Settings\\u\\Application Data\\Pelmor\\"},
        TFolderCase {.name = "Empty", .appData = "", .expected = "\\Pelmor\\"},
        TFolderCase {.name = "SecondByteIsNoDelimiter",
                     .appData = "C:\\" + kHyo,
                     .expected = "C:\\" + kHyo + "\\Pelmor\\"}),
    [](const auto& row) { return std::string(row.param.name); });

struct TSameRowsCase {
    const char* name;
    MigrationPlan shown;
    MigrationPlan read;
    bool same;
};

void PrintTo(const TSameRowsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SameRowsTest : public testing::TestWithParam<TSameRowsCase> {};

TEST_P(SameRowsTest, ComparesTheRowsWhateverTheirOrder)
{
    // Asked both ways round, since a one-sided search passes too easily: with {kA, kB} shown and
    // {kA, kB, kC} read, each shown row is found in the other plan, and only the reverse search
    // misses kC.
    EXPECT_EQ(SameRows(GetParam().shown, GetParam().read), GetParam().same);
    EXPECT_EQ(SameRows(GetParam().read, GetParam().shown), GetParam().same);
}

const MigrationRow kA {"C:\\Old\\a.prj", "D:\\New\\a.prj"};
const MigrationRow kB {"C:\\Old\\b.prj", "D:\\New\\b.prj"};
const MigrationRow kC {"C:\\Old\\c.prj", "D:\\New\\c.prj"};

INSTANTIATE_TEST_SUITE_P(
    Cases, SameRowsTest,
    testing::Values(
        TSameRowsCase {.name = "SameOrder", .shown = {kA, kB, kC}, .read = {kA, kB, kC}, .same = true},
        TSameRowsCase {.name = "Reordered", .shown = {kC, kA, kB}, .read = {kA, kB, kC}, .same = true},
        TSameRowsCase {.name = "BothEmpty", .shown = {}, .read = {}, .same = true},
        TSameRowsCase {.name = "OneMore", .shown = {kA, kB}, .read = {kA, kB, kC}, .same = false},
        TSameRowsCase {.name = "OneOther", .shown = {kA, kB}, .read = {kA, kC}, .same = false},
        TSameRowsCase {.name = "AnotherTarget",
                       .shown = {kA, kB},
                       .read = {kA, {kB.origin, "E:\\b.prj"}},
                       .same = false},
        // A project listed twice is two rows: a plan with it once is another.
        TSameRowsCase {.name = "TwiceAgainstOnce", .shown = {kA, kA, kB}, .read = {kA, kB, kB}, .same = false}),
    [](const auto& named) { return std::string(named.param.name); });

class MigrationPlanTest : public testing::Test {
protected:
    // Stores the list byte for byte at one fixed path, so a second call in the same test replaces
    // the first list. An empty optional means that no list could be read, which differs from a
    // plan with no rows.
    std::optional<MigrationPlan> Plan(const std::string& list, const AnsiString& target)
    {
        WriteHostFile(prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj"), list);
        return BuildMigrationPlan("C:\\Program Files\\Pelmor\\_pelmor.prj", target);
    }

    TTempPrefix prefix;
};

TEST_F(MigrationPlanTest, OneRowPerListEntryInFileOrderWhateverItsValue)
{
    // The values 1, 0 and yes all give a row, since only the keys matter. The entry under [Other]
    // gives none, so the plan has three rows and not four.
    const auto plan = Plan("[Lists]\r\nC:\\Program Files\\Pelmor\\a.prj=1\r\nD:\\Work\\b.prj=0\r\n"
                           "E:\\c.prj=yes\r\n[Other]\r\nZ:\\x.prj=1\r\n",
                           "C:\\Documents and Settings\\u\\Application Data\\Pelmor\\");
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 3u);
    EXPECT_EQ((*plan)[0].origin, "C:\\Program Files\\Pelmor\\a.prj");
    EXPECT_EQ((*plan)[0].target, "C:\\Documents and Settings\\u\\Application Data\\Pelmor\\a.prj");
    EXPECT_EQ((*plan)[1].origin, "D:\\Work\\b.prj");
    EXPECT_EQ((*plan)[1].target, "C:\\Documents and Settings\\u\\Application Data\\Pelmor\\b.prj");
    EXPECT_EQ((*plan)[2].origin, "E:\\c.prj");
}

struct TTargetCase {
    const char* name;
    friend void PrintTo(const TTargetCase& c, std::ostream* os) { *os << c.name; }
    AnsiString key;
    AnsiString folder;
    AnsiString target;
};

// Takes Plan and the prefix from the fixture and the row from the parameter interface, so one list
// is written per case.
class PlanTargetTest : public MigrationPlanTest, public testing::WithParamInterface<TTargetCase> {};

TEST_P(PlanTargetTest, TargetIsFolderDelimiterAndFileName)
{
    const auto plan = Plan("[Lists]\r\n" + GetParam().key + "=1\r\n", GetParam().folder);
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 1u);
    // The origin keeps the key exactly as the list spells it, even "C:\x\a/../../b.prj"; only the
    // target is cut down to the file name.
    EXPECT_EQ((*plan)[0].origin, GetParam().key);
    EXPECT_EQ((*plan)[0].target, GetParam().target);
}

// The file name starts after the last "\", "/" or drive colon: "C:a.prj" gives a.prj, and a key
// with none of them is the name itself. With an empty folder the delimiter is still written, so
// the target is "\x.prj".
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanTargetTest,
    testing::Values(TTargetCase {"FolderWithDelimiter", "C:\\a\\x.prj", "D:\\T\\", "D:\\T\\x.prj"},
                    TTargetCase {"FolderWithoutDelimiter", "C:\\a\\x.prj", "D:\\T", "D:\\T\\x.prj"},
                    TTargetCase {"EmptyFolder", "C:\\a\\x.prj", "", "\\x.prj"},
                    TTargetCase {"BareKey", "plain.prj", "D:\\T", "D:\\T\\plain.prj"},
                    TTargetCase {"DriveRelativeKey", "C:a.prj", "D:\\T", "D:\\T\\a.prj"},
                    TTargetCase {"SecondByteInTheName", "C:\\a\\" + kHyo + ".prj", "D:\\T",
                                 "D:\\T\\" + kHyo + ".prj"},
                    TTargetCase {"SecondByteEndsTheFolder", "C:\\a\\x.prj", "D:\\" + kHyo,
                                 "D:\\" + kHyo + "\\x.prj"},
                    // "/" ends a folder too: the target stays in the target folder.
                    TTargetCase {"SlashesClimbNowhere", "C:\\x\\a/../../b.prj", "D:\\T", "D:\\T\\b.prj"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(MigrationPlanTest, SameFileNameInTwoFoldersGivesTwoRowsWithOneTarget)
{
    const auto plan = Plan("[Lists]\r\nC:\\a\\x.prj=1\r\nC:\\b\\x.prj=1\r\n", "D:\\T");
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 2u);
    // The plan neither merges nor renames rows whose targets collide; whoever uses it has to
    // expect two rows with one target.
    EXPECT_EQ((*plan)[0].target, (*plan)[1].target);
}

TEST_F(MigrationPlanTest, KeysThatNameFoldersGiveNoRow)
{
    // Of the seven keys, five leave nothing usable after their last delimiter: an empty name, "."
    // or "..". Three dots are an ordinary file name, so that key gives a row like x.prj does.
    const auto plan = Plan("[Lists]\r\nC:\\a\\=1\r\nC:\\a\\..=1\r\nC:\\a\\.=1\r\nC:\\a/..=1\r\nC:=1\r\n"
                           "C:\\a\\...=1\r\nC:\\a\\x.prj=1\r\n",
                           "D:\\T");
    ASSERT_TRUE(plan);
    ASSERT_EQ(plan->size(), 2u);
    EXPECT_EQ((*plan)[0].target, "D:\\T\\...");
    EXPECT_EQ((*plan)[1].target, "D:\\T\\x.prj");
}

TEST_F(MigrationPlanTest, AnExistingListWithoutEntriesGivesAnEmptyPlan)
{
    // The last text needs its explicit length: it starts with a zero byte, at which a plain C
    // string would end.
    for (const std::string& content : {std::string(), std::string("[Lists]\r\n"),
                                      std::string("[Other]\r\nC:\\a.prj=1\r\n"),
                                      std::string("\x00\x01\xFF binary", 11)}) {
        const auto plan = Plan(content, "D:\\T");
        ASSERT_TRUE(plan) << content;
        EXPECT_TRUE(plan->empty()) << content;
    }
}

TEST_F(MigrationPlanTest, AMissingOriginGivesNothing)
{
    // A folder bearing the name of a list is no list, so it must give an empty optional just as a
    // missing file does.
    MakeHostDirs(prefix.DriveC() + "/folder.prj");
    EXPECT_FALSE(BuildMigrationPlan("", "D:\\T"));
    EXPECT_FALSE(BuildMigrationPlan("C:\\missing\\_pelmor.prj", "D:\\T"));
    EXPECT_FALSE(BuildMigrationPlan("C:\\folder.prj", "D:\\T"));
    EXPECT_FALSE(BuildMigrationPlan("Q:\\_pelmor.prj", "D:\\T"));
}

TEST_F(MigrationPlanTest, ReadingChangesNothingOnDisk)
{
    // Bare line feeds and no line end at the close: a reader that tidied up and saved the file
    // would change these bytes.
    const std::string list = "[Lists]\nC:\\a.prj=1";
    ASSERT_TRUE(Plan(list, "C:\\T"));
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj")), list);
    EXPECT_FALSE(HostExists(prefix.HostOfC("C:\\T")));
}


// The keys of "Lists" come through a 16,384-byte buffer: a long list gives
// only its first projects, and the key the buffer cuts short is no row.
struct TLongListCase {
    const char* name;
    friend void PrintTo(const TLongListCase& c, std::ostream* os) { *os << c.name; }
    std::size_t padding;   // bytes of another section after "Lists": a large file is read another way
};

class LongListTest : public testing::TestWithParam<TLongListCase> {};

TEST_P(LongListTest, ACutKeyIsNoRowAndTheShortfallIsTold)
{
    TTempPrefix prefix;
    std::string list = "[Lists]\r\n";
    std::vector<std::string> keys;
    // The numbers run from 1000 to 1399, so all keys have the same length and the place of the cut
    // can be worked out.
    for (int i = 0; i < 400; ++i) {
        keys.push_back("C:\\Program Files\\Pelmor\\projects\\project-number-" + std::to_string(1000 + i) + ".prj");
        list += keys.back() + "=1\r\n";
    }
    // The filler stands in a section of its own, so it makes the file larger without adding a
    // project.
    list += "[Other]\r\n" + std::string(GetParam().padding, ';') + "\r\n";
    WriteHostFile(prefix.HostOfC("C:\\L\\_pelmor.prj"), list);

    const auto reading = ReadMigrationPlan("C:\\L\\_pelmor.prj", "C:\\T");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->projectsInList, 400u);
    // Each key takes 56 bytes and its zero byte; the buffer keeps two zero
    // bytes at its end: 287 fit whole, and the 288th is cut.
    ASSERT_EQ(keys[0].size(), 56u);
    // 287 keys take 287 * 57 = 16,359 of the 16,382 usable bytes. The 23 left hold just
    // "C:\Program Files\Pelmor" of the next key, which would pass for a file named Pelmor if it
    // were taken as a row.
    EXPECT_EQ(reading->projectsRead, 287u);
    ASSERT_EQ(reading->plan.size(), 287u);
    EXPECT_EQ(reading->plan.back().origin, keys[286]);
    EXPECT_EQ(reading->plan.back().target, "C:\\T\\project-number-1286.prj");
    // The plain plan stops at the same row but carries no counts, so only the reading can tell of
    // the shortfall.
    EXPECT_EQ(BuildMigrationPlan("C:\\L\\_pelmor.prj", "C:\\T")->size(), 287u);

    const auto message = UnreadProjectsMessage(*reading);
    ASSERT_TRUE(message);
    const std::string text = AnsiToUtf8Lenient(*message);
    // The third figure is the difference, 400 - 287 = 113. The blanks around each keep it from
    // matching inside a longer number.
    for (const char* figure : {" 400 ", " 287 ", " 113 "})
        EXPECT_NE(text.find(figure), std::string::npos) << figure << " in " << text;
}

// 3u << 20 is 3,145,728 bytes of filler; the outcome must be the same for both sizes.
INSTANTIATE_TEST_SUITE_P(Cases, LongListTest,
                         testing::Values(TLongListCase{"ParsedFile", 0}, TLongListCase{"LargeFile", 3u << 20}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(MigrationPlanTest, AListReadWholeTellsNothing)
{
    WriteHostFile(prefix.HostOfC("C:\\L\\_pelmor.prj"), "[Lists]\r\nC:\\a.prj=1\r\n");
    const auto reading = ReadMigrationPlan("C:\\L\\_pelmor.prj", "C:\\T");
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->projectsRead, 1u);
    // With one project listed and one read there is no shortfall, so the optional is empty and
    // nothing need be shown.
    EXPECT_FALSE(UnreadProjectsMessage(*reading));
}

} // namespace
