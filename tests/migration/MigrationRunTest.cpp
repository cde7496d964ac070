/*
 * Runs whole migrations against a temporary prefix and a throwaway home, with the answers to the
 * dialogs scripted beforehand. A run asks for confirmation, copies the planned files and their
 * siblings, registers the projects in the target's list, deletes the originals if told to, writes
 * a log and then reports its end. The tests break this chain at different points and check what is
 * already done, what is left alone and whether the end is reported. Subclasses of the file
 * operation interfere between the steps, where no check made beforehand can help.
 */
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
#include <functional>
#include <ostream>

namespace {

namespace fs = std::filesystem;

// Not a real window, just a value to recognize: each message checked must name it as its owner.
const HWND kMainWindow = reinterpret_cast<HWND>(0x3A1);
const std::string kOrigin = "C:\\Program Files\\Pelmor\\";
// Without a closing delimiter, so the tests add one wherever they name a file in it.
const std::string kTarget = "C:\\users\\tester\\AppData\\Roaming\\Pelmor";

// The expected logs are kept as files and compared as a whole, byte for byte.
std::string Fixture(const std::string& name)
{
    return ReadHostFile(std::string(PELMOR_FIXTURES) + "/migration/" + name);
}

// An old installation as a user has it: three projects, one with a
// Shift-JIS name whose second byte is "\", siblings for some of them, and
// one project file that has gone while its log stayed.
class MigrationRunTest : public testing::Test {
protected:
    // The members are already built here, so the prefix and the manual clock are in force for all
    // that follows.
    MigrationRunTest()
    {
        home = FreshThrowawayHome();
        // A fixed time, so that nothing a run takes from the clock differs from one execution to
        // the next.
        clock.now = 46100.5;
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        floOpe.SetTitle(Ansi("プロジェクトファイルの移行"));
        // c.prj is listed but never written below; only its log is. It still gets a row in the
        // plan, though there is no project file to copy.
        Put(kOrigin + "_pelmor.prj", ListFileHeader + "\r\n[Lists]\r\n" + kOrigin + "a.prj=1\r\n" + kOrigin +
                                         Ansi("表.prj") + "=1\r\n" + kOrigin + "c.prj=0\r\n");
        Put(kOrigin + "a.prj", "[Project]\r\nName=Alpha\r\n");
        // The length is explicit because the bytes hold a zero, which would otherwise cut the file
        // to "upd".
        Put(kOrigin + "a.upd", std::string("upd\0bytes\xFF", 10));
        Put(kOrigin + "a.log", "log of a");
        Put(kOrigin + Ansi("表.prj"), "[Project]\r\nName=" + Ansi("表") + "\r\n");
        Put(kOrigin + Ansi("表.tbl"), "table");
        Put(kOrigin + "c.log", "log of c");
        // Built from the list just written, so it has to come after it. The optional is
        // dereferenced unchecked: the list is known to exist.
        rows = *BuildMigrationPlan(kOrigin + "_pelmor.prj", kTarget);
    }
    // For paths that can be mapped to the host; the result is dereferenced without a check.
    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    // The Shift-JIS path is converted to UTF-8 first, since the prefix takes host spelling.
    // Folders that are missing on the way are made.
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }
    std::string Read(const AnsiString& windowsPath) const { return ReadHostFile(Host(windowsPath)); }
    bool Exists(const AnsiString& windowsPath) const { return HostExists(Host(windowsPath)); }

    // The request points to the fixture's operation. A test with an operation of its own replaces
    // that pointer and copies the options over.
    TMigrationRequest Request(bool deleteOriginals = false, const AnsiString& target = kTarget)
    {
        return {rows, target, deleteOriginals, &floOpe, kMainWindow, [this] { ++terminated; }};
    }

    void ExpectMessage(std::size_t i, const AnsiString& text, const AnsiString& caption, unsigned style) const
    {
        // A failed ASSERT leaves only this helper, not the test, but it does keep the lines below
        // from reading past the end of the messages.
        ASSERT_LT(i, dialogs.messages.size());
        EXPECT_EQ(dialogs.messages[i].owner, kMainWindow);
        // Both sides are turned into UTF-8, so that a failure prints readable Japanese.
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

// Six files in the order of the plan, each project followed by its siblings. The names are UTF-8
// and go through Ansi before they join a Windows path. c.prj is absent, as it has no file.
const std::vector<std::string> kCopied = {"a.prj", "a.upd", "a.log", "表.prj", "表.tbl", "c.log"};

TEST_F(MigrationRunTest, MigratesCopiesRegistersLogsAndEnds)
{
    dialogs.messageAnswers = {IDYES, IDOK};
    // The target folder does not exist yet, so the run asks whether to make it.
    dialogs.makeDirAnswers = {true};
    RunMigration(Request());

    ExpectMessage(0, Ansi("以上の設定で移行してよろしいですか？"), Ansi("移行の確認"), 0x24);
    ExpectMessage(1, Ansi("移行が完了しました\r\n移行内容がログ ") + kTarget + Ansi("\\tarvex.txt に保存されています"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_EQ(terminated, 1);

    for (const std::string& name : kCopied)
        EXPECT_EQ(Read(kTarget + "\\" + Ansi(name)), Read(kOrigin + Ansi(name))) << name;
    // The original had gone, so no copy appears, while its log was copied like the others.
    EXPECT_FALSE(Exists(kTarget + "\\c.prj"));
    EXPECT_FALSE(Exists(kTarget + "\\a.tbl"));
    // The originals stay where they were.
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));

    // All three rows are registered, c.prj included. Each value is written as 1, even for c.prj,
    // whose old list said 0.
    EXPECT_EQ(Read(kTarget + "\\_pelmor.prj"), ListFileHeader + "\r\n[Lists]\r\n" + kTarget + "\\a.prj=1\r\n" +
                                                   kTarget + "\\" + Ansi("表.prj") + "=1\r\n" + kTarget +
                                                   "\\c.prj=1\r\n");
    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-keep.txt"));
    // The plan stays in the lists after the run.
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);
    // The two lists run in parallel: entry 3 is the fourth file, after the three that belong to a.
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
        // The trash keeps the files under their UTF-8 host names, so no conversion is needed here.
        EXPECT_TRUE(HostExists(home + "/.local/share/Trash/files/" + name)) << name;
        EXPECT_TRUE(Exists(kTarget + "\\" + Ansi(name))) << name;
    }
    EXPECT_TRUE(Exists(kOrigin + "_pelmor.prj"));   // the old list is not part of the plan
    EXPECT_EQ(terminated, 1);
}

// A migrated project whose name a project of the target list bears already
// is asked for another as it is registered; the name chosen goes into its
// copy, and the list holds no two projects of one name.
TEST_F(MigrationRunTest, AMigratedProjectsNameClashIsSettledInItsCopy)
{
    // The target already has a project called Alpha, the name a.prj bears too. Writing it also
    // makes the folder, so no question about making it is scripted.
    Put(kTarget + "\\mine.prj", "[Project]\r\nName=Alpha\r\n");
    Put(kTarget + "\\_pelmor.prj", "[Lists]\r\n" + kTarget + "\\mine.prj=1\r\n");
    dialogs.messageAnswers = {IDYES, IDOK};
    // The name typed in must be free in its turn; "Alpha (old)" is borne by no other project here.
    dialogs.inputAnswers = {AnsiString("Alpha (old)")};
    RunMigration(Request());

    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0].caption, Ansi("プロジェクト名多重定義エラー"));
    EXPECT_EQ(dialogs.inputs[0].prompt, Ansi("他と重ならないプロジェクト名を指定してください"));
    EXPECT_EQ(dialogs.inputs[0].shownValue, "Alpha");
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(Read(kTarget + "\\a.prj"), "[Project]\r\nName=Alpha (old)\r\n");
    // Only the copy is renamed: the original stays as it was, and so does the target's own
    // project, which was there first.
    EXPECT_EQ(Read(kOrigin + "a.prj"), "[Project]\r\nName=Alpha\r\n");
    EXPECT_EQ(TIniFile(kTarget + "\\mine.prj").ReadString(ProjectSection, NameKey, ""), "Alpha");

    TZPelmorProjectManager listed(kTarget + "\\_pelmor.prj");
    ASSERT_TRUE(listed.LoadProjects());
    std::vector<AnsiString> names;
    // c.prj is in the list but has no file, so it carries the marker and no name worth comparing.
    for (const TZProjectSection& p : listed.ProjectSections)
        if (p.FilePath != NotFoundMarker)
            names.push_back(p.Name);
    // The project that was listed first stays first, and the migrated ones follow in the order of
    // the plan.
    EXPECT_EQ(names, (std::vector<AnsiString> {"Alpha", "Alpha (old)", Ansi("表")}));
}

// No original could go: each is listed under a heading of its own, and the
// completion box says how many stayed.
TEST_F(MigrationRunTest, ADeleteThatDoesNotCompleteListsTheOriginalsThatStayed)
{
    const std::string trash = home + "/.local/share/Trash";
    // Built from UTF-8 code units, so that the path does not depend on the platform's narrow
    // encoding.
    fs::remove_all(fs::path(std::u8string(trash.begin(), trash.end())));   // under Wine, the Recycle Bin's
    // A plain file where the trash folder belongs makes each move to the trash fail.
    WriteHostFile(trash, "not a folder: nothing can go to the trash");
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    // One refusal for each of the six files: with no trash the user is asked about deleting for
    // good, and a no leaves the original in place.
    dialogs.deleteForGoodAnswers = {false, false, false, false, false, false};
    RunMigration(Request(true));

    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), Fixture("log-delete-failed.txt"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    ExpectMessage(1,
                  Ansi("移行が完了しました\r\n移行内容がログ ") + kTarget +
                      Ansi("\\tarvex.txt に保存されています\r\n\r\n移行元ファイルのうち 6 "
                           "個は削除できなかったため，元の場所に残っています(ログを参照して下さい)"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_EQ(terminated, 1);
}

// Some originals went and one stayed: the log tells them apart.
TEST_F(MigrationRunTest, APartialDeleteListsWhatWentAndWhatStayedApart)
{
    struct TKeepOne : public TFileOperation {
        std::string keep;
        // Changes a.log just before the delete begins, when its copy has already been made.
        // Removing the original now would lose the edit.
        int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
        {
            // Edited after its copy: it must stay.
            if (func == FO_DELETE)
                WriteHostFile(keep, "edited after the copy");
            return TFileOperation::PerformOperation(func, from, to);
        }
    } operation;
    operation.keep = Host(kOrigin + "a.log");
    // This operation takes the place of the fixture's and starts without its options, so they are
    // copied over.
    operation.SetOptions(floOpe.Options());
    // Yes to the confirmation, OK to the message that names the file kept, OK to the completion
    // box.
    dialogs.messageAnswers = {IDYES, IDOK, IDOK};
    dialogs.makeDirAnswers = {true};
    TMigrationRequest request = Request(true);
    request.floOpe = &operation;
    RunMigration(request);

    const std::string log = Read(kTarget + "\\tarvex.txt");
    // The text must be found in one piece. If a.log were listed as deleted it would stand between
    // a.upd and the next project, and the search would fail.
    const std::string went = Ansi("以下のファイルを削除しました。\r\n\r\n") + kOrigin + "a.prj\r\n\r\n" + kOrigin +
                             "a.upd\r\n\r\n" + kOrigin + Ansi("表.prj") + "\r\n\r\n";
    const std::string stayed =
        Ansi("以下のファイルは削除できなかったため，元の場所に残っています。\r\n\r\n") + kOrigin + "a.log\r\n\r\n";
    EXPECT_NE(log.find(went), std::string::npos) << AnsiToUtf8Lenient(log);
    EXPECT_NE(log.find(stayed), std::string::npos) << AnsiToUtf8Lenient(log);
    EXPECT_EQ(Read(kOrigin + "a.log"), "edited after the copy");
    ASSERT_EQ(dialogs.messages.size(), 3u);
    EXPECT_NE(dialogs.messages[1].text.find(kOrigin + "a.log"), std::string::npos) << "the user is told which file";
    EXPECT_NE(dialogs.messages[2].text.find(Ansi("1 個は削除できなかった")), std::string::npos);
}

// A run that finds nothing to copy (no rows, or the originals already gone
// to the trash by an earlier run) says so and writes nothing: the list and
// the last log stay as they were.
struct TNothingCase {
    const char* name;
    friend void PrintTo(const TNothingCase& c, std::ostream* os) { *os << c.name; }
    bool earlierRun;   // a run with the delete ticked went before; otherwise no rows
};

class NothingToMigrateTest : public MigrationRunTest, public testing::WithParamInterface<TNothingCase> {};

TEST_P(NothingToMigrateTest, SaysSoAndChangesNothing)
{
    // The first run takes the originals away, so the second one has the same rows but finds no
    // file behind them.
    if (GetParam().earlierRun) {
        dialogs.messageAnswers = {IDYES, IDOK};
        dialogs.makeDirAnswers = {true};
        RunMigration(Request(true));
        ASSERT_EQ(terminated, 1);
        // Cleared so that the message indexes below count from the run under test.
        dialogs.messages.clear();
        terminated = 0;
    } else {
        rows.clear();
        // With the folder already there, no question about making it can come up.
        MakeHostDirs(Host(kTarget));
    }
    // A file that is absent is noted as an empty text; the same expression is used after the run.
    const std::string list = Exists(kTarget + "\\_pelmor.prj") ? Read(kTarget + "\\_pelmor.prj") : "";
    const std::string log = Exists(kTarget + "\\tarvex.txt") ? Read(kTarget + "\\tarvex.txt") : "";

    dialogs.messageAnswers = {IDYES, IDOK};
    RunMigration(Request(true));

    ExpectMessage(1,
                  Ansi("移行するデータがありませんでした\r\n移行元のプロジェクトファイルも，その関連ファイルも見つかりません"
                       "\r\n\r\n何も変更していません"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_EQ(terminated, 0) << "the wizard stays on its page";
    EXPECT_EQ(Exists(kTarget + "\\_pelmor.prj") ? Read(kTarget + "\\_pelmor.prj") : "", list);
    EXPECT_EQ(Exists(kTarget + "\\tarvex.txt") ? Read(kTarget + "\\tarvex.txt") : "", log);
}

INSTANTIATE_TEST_SUITE_P(Cases, NothingToMigrateTest,
                         testing::Values(TNothingCase {"NoRows", false}, TNothingCase {"OriginalsAlreadyInTheTrash", true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// Stands for whatever takes the target folder away while the originals are
// being deleted.
class TFolderRemovingOperation : public TFileOperation {
public:
    explicit TFolderRemovingOperation(std::string folder) : folder_(std::move(folder)) {}
    int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
    {
        // The copies and the list are already in the folder at this point, and only the log is
        // still to be written.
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
    // Without its folder no log can be kept, so the completion box carries this text in place of
    // the path to the log.
    ExpectMessage(1, Ansi("移行が正常に完了していないか，移行するデータがありませんでした"), Ansi("移行の完了"), 0x40);
    EXPECT_FALSE(Exists(kTarget));
    EXPECT_EQ(terminated, 1);
}

TEST_F(MigrationRunTest, AnsweringNoChangesNothing)
{
    // A leftover from an earlier plan: answering no has to empty both lists too, not just leave
    // the files alone.
    floOpe.FromFiles().Add("left over");
    dialogs.messageAnswers = {IDNO};
    RunMigration(Request(true));
    EXPECT_EQ(floOpe.FromFiles().Count(), 0);
    EXPECT_EQ(floOpe.ToFiles().Count(), 0);
    // The confirmation comes before the folder is made, so a no leaves no trace of it, and no
    // answer about making it is needed.
    EXPECT_FALSE(Exists(kTarget));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(MigrationRunTest, ACopyAbortShowsTheErrorAndKeepsTheFailedPlan)
{
    Put(kTarget + "\\a.upd", "someone else's");
    dialogs.messageAnswers = {IDYES, IDOK};
    // Cancel at the a.upd in the way aborts the whole copy, so neither the registration nor the
    // delete or the log is reached.
    dialogs.replaceAnswers = {TReplaceAnswer::Cancel};
    RunMigration(Request(true));

    ExpectMessage(1, Ansi("プロジェクトファイルのコピーに失敗しました\r\n設定をよく確認して下さい"), Ansi("コピーエラー"),
                  0x10);
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(Exists(kTarget + "\\_pelmor.prj"));
    EXPECT_FALSE(Exists(kTarget + "\\tarvex.txt"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(Read(kTarget + "\\a.upd"), "someone else's");
    // The lists are kept after a failure; the second run below has to refill them and not add to
    // them.
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);

    // A second Finish starts afresh.
    dialogs.messageAnswers = {IDYES, IDOK};
    // Answers for a.upd and for whatever else might be in the way of the second attempt.
    dialogs.replaceAnswers = {TReplaceAnswer::YesToAll};
    RunMigration(Request(false));
    // Still six and not twelve, which shows that the lists were emptied before they were filled
    // again.
    EXPECT_EQ(floOpe.FromFiles().Count(), 6);
    EXPECT_EQ(Read(kTarget + "\\a.upd"), Read(kOrigin + "a.upd"));
    EXPECT_EQ(terminated, 1);
}

// Runs a step of its own after the copy or before the delete: whatever
// changes the target folder once the check of the plan has passed.
class TMeddlingOperation : public TFileOperation {
public:
    std::function<void()> afterCopy;
    std::function<void()> beforeDelete;
    int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
    {
        // Either hook may be left empty. The delete hook runs before the real operation and the
        // copy hook after it, so the copy itself works undisturbed.
        if (func == FO_DELETE && beforeDelete)
            beforeDelete();
        // Kept in a variable, so that the hook cannot alter the result the caller gets.
        const int result = TFileOperation::PerformOperation(func, from, to);
        if (func == FO_COPY && afterCopy)
            afterCopy();
        return result;
    }
};

// The list turns read-only, or its folder does, after the copies: the
// registration raises the write or create error, the copies stay, nothing
// is deleted and the wizard stays.
struct TRegistrationErrorCase {
    const char* name;
    friend void PrintTo(const TRegistrationErrorCase& c, std::ostream* os) { *os << c.name; }
    bool listThere;   // made read-only; otherwise the folder is
};

class RegistrationErrorTest : public MigrationRunTest, public testing::WithParamInterface<TRegistrationErrorCase> {};

TEST_P(RegistrationErrorTest, LeavesTheCopiesAndDoesNotEnd)
{
#ifdef _WIN32
    // Only the folder case is skipped; the case of the read-only list runs there too.
    if (!GetParam().listThere)
        GTEST_SKIP() << "a folder's read-only attribute keeps no file out of it on Windows";
#endif
    // Made beforehand, so that no question about making it needs an answer.
    MakeHostDirs(Host(kTarget));
    if (GetParam().listThere)
        Put(kTarget + "\\_pelmor.prj", "[Lists]\r\n");
    TMeddlingOperation operation;
    operation.SetOptions(floOpe.Options());
    // Takes the write permission away only after the copy has succeeded, so the first step to meet
    // it is the registration.
    operation.afterCopy = [&] {
        ::chmod(Host(GetParam().listThere ? kTarget + "\\_pelmor.prj" : kTarget).c_str(), 0555);
    };
    // One answer is enough: the error leaves the run as an exception, and no completion box
    // follows.
    dialogs.messageAnswers = {IDYES};
    TMigrationRequest request = Request(true);
    request.floOpe = &operation;
    // The case decides the type of the error: a list that is there but cannot be written raises
    // the one, a list that cannot be created raises the other.
    try {
        RunMigration(request);
        ADD_FAILURE() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_TRUE(GetParam().listThere);
        EXPECT_EQ(std::string(e.what()), kTarget + "\\_pelmor.prj" + Ansi(" に書き込めません"));
    } catch (const EFCreateError&) {
        EXPECT_FALSE(GetParam().listThere);
    }
    ::chmod(Host(kTarget).c_str(), 0755);
    EXPECT_EQ(terminated, 0);
    // The registration comes between the copy and the delete, so its failure leaves each project
    // file in both places.
    EXPECT_TRUE(Exists(kTarget + "\\a.prj"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));   // nothing deleted
    EXPECT_FALSE(Exists(kTarget + "\\tarvex.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, RegistrationErrorTest,
                         testing::Values(TRegistrationErrorCase {"ReadOnlyList", true},
                                         TRegistrationErrorCase {"ReadOnlyFolder", false}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(MigrationRunTest, ALogThatCannotBeSavedKeepsTheDeletionsDone)
{
    MakeHostDirs(Host(kTarget));
    Put(kTarget + "\\tarvex.txt", "old log");
    TMeddlingOperation operation;
    operation.SetOptions(floOpe.Options());
    // Just before the delete, the copies and the list are done, so only the log can still run into
    // the read-only file.
    operation.beforeDelete = [&] { ::chmod(Host(kTarget + "\\tarvex.txt").c_str(), 0444); };
    dialogs.messageAnswers = {IDYES};
    TMigrationRequest request = Request(true);
    request.floOpe = &operation;
    EXPECT_THROW(RunMigration(request), EFCreateError);
    EXPECT_EQ(terminated, 0);
    // The deletions came before the log and are not undone when it fails; the old log keeps its
    // text.
    EXPECT_FALSE(Exists(kOrigin + "a.prj"));
    EXPECT_EQ(Read(kTarget + "\\tarvex.txt"), "old log");
    EXPECT_EQ(dialogs.messages.size(), 1u);
}

// The parameter is the ending put after the target folder: nothing, or one delimiter.
class TargetSpellingTest : public MigrationRunTest, public testing::WithParamInterface<const char*> {};

TEST_P(TargetSpellingTest, ATrailingDelimiterMakesNoDifference)
{
    MakeHostDirs(Host(kTarget));
    dialogs.messageAnswers = {IDYES, IDOK};
    RunMigration(Request(false, kTarget + GetParam()));
    // The path in the message has a single delimiter before the log's name for both spellings, so
    // the folder is brought to one form before it is used.
    ExpectMessage(1, Ansi("移行が完了しました\r\n移行内容がログ ") + kTarget + Ansi("\\tarvex.txt に保存されています"),
                  Ansi("移行の完了"), 0x40);
    EXPECT_TRUE(Exists(kTarget + "\\_pelmor.prj"));
    EXPECT_TRUE(Exists(kTarget + "\\tarvex.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TargetSpellingTest, testing::Values("", "\\"));

} // namespace
