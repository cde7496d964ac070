#include "migration/MigrationRun.h"
#include "support/ManualClock.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

const HWND kMainWindow = reinterpret_cast<HWND>(0x3A1);
const std::string kOrigin = "C:\\Program Files\\Pelmor\\";
const std::string kTarget = "C:\\users\\tester\\AppData\\Roaming\\Pelmor";

std::string Fixture(const std::string& name)
{
    return ReadHostFile(std::string(PELMOR_FIXTURES) + "/migration/" + name);
}

// An old installation as a user has it: three projects, one with a
// Shift-JIS name whose second byte is "\", siblings for some of them, and
// one project file that has gone while its log stayed.
class MigrationRunTest : public testing::Test {
protected:
    MigrationRunTest()
    {
        home = FreshThrowawayHome();
        clock.now = 46100.5;
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        floOpe.SetTitle(Ansi("プロジェクトファイルの移行"));
        Put(kOrigin + "_pelmor.prj", ListFileHeader + "\r\n[Lists]\r\n" + kOrigin + "a.prj=1\r\n" + kOrigin +
                                         Ansi("表.prj") + "=1\r\n" + kOrigin + "c.prj=0\r\n");
        Put(kOrigin + "a.prj", "[Project]\r\nName=Alpha\r\n");
        Put(kOrigin + "a.upd", std::string("upd\0bytes\xFF", 10));
        Put(kOrigin + "a.log", "log of a");
        Put(kOrigin + Ansi("表.prj"), "[Project]\r\nName=" + Ansi("表") + "\r\n");
        Put(kOrigin + Ansi("表.tbl"), "table");
        Put(kOrigin + "c.log", "log of c");
        rows = *BuildMigrationPlan(kOrigin + "_pelmor.prj", kTarget);
    }
    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }
    std::string Read(const AnsiString& windowsPath) const { return ReadHostFile(Host(windowsPath)); }
    bool Exists(const AnsiString& windowsPath) const { return HostExists(Host(windowsPath)); }

    TMigrationRequest Request(bool deleteOriginals = false, const AnsiString& target = kTarget)
    {
        return {rows, target, deleteOriginals, &floOpe, kMainWindow, [this] { ++terminated; }};
    }

    void ExpectMessage(std::size_t i, const AnsiString& text, const AnsiString& caption, unsigned style) const
    {
        ASSERT_LT(i, dialogs.messages.size());
        EXPECT_EQ(dialogs.messages[i].owner, kMainWindow);
        EXPECT_EQ(AnsiToUtf8Lenient(dialogs.messages[i].text), AnsiToUtf8Lenient(text));
        EXPECT_EQ(dialogs.messages[i].caption, caption);
        EXPECT_EQ(dialogs.messages[i].style, style);
    }

    TTempPrefix prefix;
    std::string home;
    TManualClock clock;
    TScopedClock scopedClock {clock};
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
    MigrationPlan rows;
    int terminated = 0;
};

const std::vector<std::string> kCopied = {"a.prj", "a.upd", "a.log", "表.prj", "表.tbl", "c.log"};

TEST_F(MigrationRunTest, MigratesCopiesRegistersLogsAndEnds)
{
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    RunMigration(Request());

    ExpectMessage(0, Ansi("以上の設定で移行してよろしいですか？"), Ansi("移行の確認"), 0x24);
    ExpectMessage(1, Ansi("移行が完了しました\r\n移行内容がログ ") + kTarget + Ansi("\\tarvex.txt に保存されています"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_EQ(terminated, 1);

    for (const std::string& name : kCopied)
        EXPECT_EQ(Read(kTarget + "\\" + Ansi(name)), Read(kOrigin + Ansi(name))) << name;
    EXPECT_FALSE(Exists(kTarget + "\\c.prj"));
    EXPECT_FALSE(Exists(kTarget + "\\a.tbl"));
    // The originals stay where they were.
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));

    EXPECT_EQ(Read(kTarget + "\\_pelmor.prj"), ListFileHeader + "\r\n[Lists]\r\n" + kTarget + "\\a.prj=1\r\n" +
                                                   kTarget + "\\" + Ansi("表.prj") + "=1\r\n" + kTarget +
                                                   "\\c.prj=1\r\n");
    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-keep.txt"));
    // The plan stays in the lists after the run.
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);
    EXPECT_EQ(floOpe.ToFiles()[3], kTarget + "\\" + Ansi("表.prj"));
}

TEST_F(MigrationRunTest, DeletedOriginalsGoToTheTrashAndTheLogSaysSo)
{
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    RunMigration(Request(true));

    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-deleted.txt"));
    for (const std::string& name : kCopied) {
        EXPECT_FALSE(Exists(kOrigin + Ansi(name))) << name;
        EXPECT_TRUE(HostExists(home + "/.local/share/Trash/files/" + name)) << name;
        EXPECT_TRUE(Exists(kTarget + "\\" + Ansi(name))) << name;
    }
    EXPECT_TRUE(Exists(kOrigin + "_pelmor.prj"));   // the old list is not part of the plan
    EXPECT_EQ(terminated, 1);
}

TEST_F(MigrationRunTest, ADeleteThatDoesNotCompleteLeavesOutOnlyTheHeading)
{
    WriteHostFile(home + "/.local/share/Trash", "not a folder: nothing can go to the trash");
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    dialogs.deleteForGoodAnswers = {false, false, false, false, false, false};
    RunMigration(Request(true));

    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-delete-failed.txt"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(terminated, 1);
}

TEST_F(MigrationRunTest, NoRowsStillPreparesTheListAndLogs)
{
    rows.clear();
    MakeHostDirs(Host(kTarget));
    dialogs.messageAnswers = {IDYES, IDOK};
    RunMigration(Request());
    EXPECT_EQ(Read(kTarget + "\\_pelmor.prj"), ListFileHeader + "\r\n");
    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-no-rows.txt"));
    EXPECT_EQ(terminated, 1);
}

// Stands for whatever takes the target folder away while the originals are
// being deleted.
class TFolderRemovingOperation : public TFileOperation {
public:
    explicit TFolderRemovingOperation(std::string folder) : folder_(std::move(folder)) {}
    int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
    {
        if (func == FO_DELETE)
            fs::remove_all(folder_);
        return TFileOperation::PerformOperation(func, from, to);
    }

private:
    std::string folder_;
};

TEST_F(MigrationRunTest, AMissingTargetFolderGivesNoLogButStillEnds)
{
    TFolderRemovingOperation operation(Host(kTarget));
    operation.SetOptions(floOpe.Options());
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    TMigrationRequest request = Request(true);
    request.floOpe = &operation;
    RunMigration(request);
    ExpectMessage(1, Ansi("移行が正常に完了していないか，移行するデータがありませんでした"), Ansi("移行の完了"), 0x40);
    EXPECT_FALSE(Exists(kTarget));
    EXPECT_EQ(terminated, 1);
}

TEST_F(MigrationRunTest, AListThatCannotBeCreatedRaisesTheCreateError)
{
    rows.clear();   // nothing copied, so nothing creates the target folder
    dialogs.messageAnswers = {IDYES};
    EXPECT_THROW(RunMigration(Request()), EFCreateError);
    EXPECT_EQ(terminated, 0);
}

TEST_F(MigrationRunTest, AnsweringNoChangesNothing)
{
    floOpe.FromFiles().Add("left over");
    dialogs.messageAnswers = {IDNO};
    RunMigration(Request(true));
    EXPECT_EQ(floOpe.FromFiles().Count(), 0);
    EXPECT_EQ(floOpe.ToFiles().Count(), 0);
    EXPECT_FALSE(Exists(kTarget));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MigrationRunTest, ACopyAbortShowsTheErrorAndKeepsTheFailedPlan)
{
    Put(kTarget + "\\a.upd", "someone else's");
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.replaceAnswers = {TReplaceAnswer::Cancel};
    RunMigration(Request(true));

    ExpectMessage(1, Ansi("プロジェクトファイルのコピーに失敗しました\r\n設定をよく確認して下さい"), Ansi("コピーエラー"),
                  0x10);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(Exists(kTarget + "\\_pelmor.prj"));
    EXPECT_FALSE(Exists(kTarget + "\\tarvex.txt"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(Read(kTarget + "\\a.upd"), "someone else's");
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);

    // A second Finish starts afresh.
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.replaceAnswers = {TReplaceAnswer::YesToAll};
    RunMigration(Request(false));
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);
    EXPECT_EQ(Read(kTarget + "\\a.upd"), Read(kOrigin + "a.upd"));
    EXPECT_EQ(terminated, 1);
}

TEST_F(MigrationRunTest, ARegistrationErrorLeavesTheCopiesAndDoesNotEnd)
{
    MakeHostDirs(Host(kTarget));
    Put(kTarget + "\\_pelmor.prj", "[Lists]\r\n");
    chmod(Host(kTarget + "\\_pelmor.prj").c_str(), 0444);
    dialogs.messageAnswers = {IDYES};
    try {
        RunMigration(Request(true));
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), kTarget + "\\_pelmor.prj" + Ansi(" に書き込めません"));
    }
    EXPECT_EQ(terminated, 0);
    EXPECT_TRUE(Exists(kTarget + "\\a.prj"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));   // nothing deleted
    EXPECT_FALSE(Exists(kTarget + "\\tarvex.txt"));
}

TEST_F(MigrationRunTest, ALogThatCannotBeSavedKeepsTheDeletionsDone)
{
    MakeHostDirs(Host(kTarget));
    Put(kTarget + "\\tarvex.txt", "old log");
    chmod(Host(kTarget + "\\tarvex.txt").c_str(), 0444);
    dialogs.messageAnswers = {IDYES};
    EXPECT_THROW(RunMigration(Request(true)), EFCreateError);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), "old log");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

class TargetSpellingTest : public MigrationRunTest, public testing::WithParamInterface<const char*> {};

TEST_P(TargetSpellingTest, ATrailingDelimiterMakesNoDifference)
{
    MakeHostDirs(Host(kTarget));
    rows.clear();
    dialogs.messageAnswers = {IDYES, IDOK};
    RunMigration(Request(false, kTarget + GetParam()));
    ExpectMessage(1, Ansi("移行が完了しました\r\n移行内容がログ ") + kTarget + Ansi("\\tarvex.txt に保存されています"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_TRUE(Exists(kTarget + "\\_pelmor.prj"));
    EXPECT_TRUE(Exists(kTarget + "\\tarvex.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetSpellingTest, testing::Values("", "\\"));

} // namespace
