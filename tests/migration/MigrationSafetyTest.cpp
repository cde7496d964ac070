// What must hold after any Finish: every origin file the plan names is
// either still in its place, unchanged, or a copy of it is at its own
// target (and the original went to the trash); "done" is said only then.

#include "host/HostCalls.h"
#include "migration/MigrationRun.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostfile::sys::TCall;

// An arbitrary non-null value. It stands for the wizard's window, and ExpectRefused compares it
// with the owner of the message box, so it has to differ from the null handle.
const HWND kWindow = reinterpret_cast<HWND>(0x5AFE);
// The folder does not exist when a test starts; tests that need something in it create it through
// Put or MakeHostDirs. ClashTest relies on this when it checks that the folder is still absent
// after a refusal.
const AnsiString kTarget = "C:\\users\\u\\AppData\\Roaming\\Pelmor";

class MigrationSafetyTest : public testing::Test {
protected:
    // A constructor body runs after the members are built, so the prefix is already in place when
    // the home folder is made. Trashed later looks for the trash below this folder.
    MigrationSafetyTest() { home = FreshThrowawayHome(); }

    // The conversion result is dereferenced unchecked, so pass only paths that map to a host path.
    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    // Writing asks the prefix for the place, while Read and Exists go through winpath::ToHostPath.
    // Both routes must lead to the same host file, or a test would read back something other than
    // what it put there.
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }
    std::string Read(const AnsiString& windowsPath) const { return ReadHostFile(Host(windowsPath)); }
    bool Exists(const AnsiString& windowsPath) const { return HostExists(Host(windowsPath)); }

    // Files in the trash, by name.
    std::map<std::string, std::string> Trashed() const
    {
        std::map<std::string, std::string> files;
        std::error_code ec;
        // The error_code overload yields an empty range when the trash folder does not exist,
        // instead of throwing. A run that deleted nothing therefore gives an empty map.
        for (const auto& entry : fs::directory_iterator(home + "/.local/share/Trash/files", ec))
            files[entry.path().filename().string()] = ReadHostFile(entry.path().string());
        return files;
    }

    // Runs Finish on rows as the wizard would, answering Yes and then OK.
    void Finish(const MigrationPlan& rows, bool deleteOriginals)
    {
        // Answers a test has set beforehand are kept, as SyncFailureTest needs. Otherwise Yes goes
        // to the opening question and OK to the closing box, which is why the tests look for the
        // outcome in messages[1].
        if (dialogs.messageAnswers.empty())
            dialogs.messageAnswers = {IDYES, IDOK};
        // One Yes, for creating the missing target folder. Replace questions get no answer here; a
        // test that expects one scripts it itself.
        dialogs.makeDirAnswers = {true};
        // The callback is what would end the wizard. Counting its calls shows whether the run
        // ended the wizard or left it open.
        RunMigration({rows, kTarget, deleteOriginals, &floOpe, kWindow, [this] { ++terminated; }});
    }

    // The origin's folder is dropped, so origins with equal file names get equal targets:
    // C:\Work\daily.prj and C:\Home\daily.prj both become daily.prj under kTarget. The clash cases
    // are built on this.
    static MigrationRow Row(const AnsiString& origin)
    {
        return {origin, kTarget + "\\" + ExtractFileName(origin)};
    }

    // Expects exactly two boxes, the opening question and the error, and then no trace of a run. A
    // failing ASSERT leaves this helper but not the calling test, so the caller's own checks still
    // run.
    void ExpectRefused(const AnsiString& caption, const std::vector<AnsiString>& named)
    {
        ASSERT_EQ(dialogs.messages.size(), 2u);
        const auto& box = dialogs.messages[1];
        EXPECT_EQ(box.owner, kWindow);
        EXPECT_EQ(box.style, MB_OK | MB_ICONERROR);
        EXPECT_EQ(AnsiToUtf8Lenient(box.caption), AnsiToUtf8Lenient(caption));
        // A substring search, so a case may give just the tail of a path, such as
        // Pelmor\daily.log. The search uses the ANSI bytes; the lenient UTF-8 conversion serves
        // the failure message.
        for (const AnsiString& text : named)
            EXPECT_NE(box.text.find(text), AnsiString::npos) << AnsiToUtf8Lenient(text) << " not named in "
                                                             << AnsiToUtf8Lenient(box.text);
        EXPECT_EQ(terminated, 0) << "the wizard stays on its page";
        EXPECT_FALSE(FileExists(kTarget + "\\" + ProjectListFileName)) << "nothing registered";
        // NotAFileTest's TheLog case gets here with a folder of this very name in place, so the
        // check holds only while FileExists answers false for folders.
        EXPECT_FALSE(FileExists(kTarget + "\\tarvex.txt")) << "no log";
        EXPECT_TRUE(Trashed().empty()) << "nothing deleted";
    }

    // Declared first, so it is built before the other members and destroyed after them.
    TTempPrefix prefix;
    std::string home;
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
    // Calls of the terminate callback: 1 after a completed run, 0 after a refusal or a failed
    // flush.
    int terminated = 0;

    // fofMultiDestFiles pairs each source with its own target, and fofAllowUndo makes a delete go
    // to the trash. Trashed would have nothing to find without the latter.
    void SetUp() override { floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly}); }
};

// ---------------------------------------------------------------------------
// Two different files bound for one target: refused before anything is copied.

struct TClashCase {
    const char* name;
    // GoogleTest finds this overload by argument-dependent lookup and prints the case's name
    // instead of its raw bytes.
    friend void PrintTo(const TClashCase& c, std::ostream* os) { *os << c.name; }
    // Written before the run and compared afterwards, to show that the originals kept their
    // content.
    std::vector<std::pair<const char*, const char*>> files;   // Windows path, content
    // May name files that are not in the list above: in SiblingsOfTwoProjects nothing is written
    // for C:\Home\daily.prj.
    std::vector<const char*> keys;                             // the rows' origins, in order
    std::vector<const char*> named;                            // the clashing origins and the target
};

// The base already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ClashTest : public MigrationSafetyTest, public testing::WithParamInterface<TClashCase> {};

TEST_P(ClashTest, IsRefusedAndNothingIsWritten)
{
    const TClashCase& c = GetParam();
    for (const auto& [path, content] : c.files)
        Put(path, content);
    MigrationPlan rows;
    for (const char* key : c.keys)
        rows.push_back(Row(key));

    // Deletion is requested, so a clash that slipped through would cost the originals as well as
    // one of the copies.
    Finish(rows, true);

    std::vector<AnsiString> named;
    for (const char* text : c.named)
        named.push_back(text);
    ExpectRefused(Ansi("移行先の重複"), named);
    // Not even the folder may be there, although Finish has scripted a Yes for creating it. The
    // refusal must come before that question leads to anything.
    EXPECT_FALSE(Exists(kTarget)) << "nothing copied";
    for (const auto& [path, content] : c.files)
        EXPECT_EQ(Read(path), content) << path;
}

// Targets clash when they are equal apart from case, so Daily.prj and DAILY.PRJ collide. In
// SiblingsOfTwoProjects no row names a daily.log; the plan adds those files itself, and both are
// bound for Pelmor\daily.log. The last two cases need no second origin, because the clash is with
// a file the run writes itself: _PELMOR.prj with the project list, TarVex.txt with the log.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClashTest,
    testing::Values(
        TClashCase{"SameNameInTwoFolders",
                   {{"C:\\Work\\daily.prj", "work"}, {"C:\\Home\\daily.prj", "home"}},
                   {"C:\\Work\\daily.prj", "C:\\Home\\daily.prj"},
                   {"C:\\Work\\daily.prj", "C:\\Home\\daily.prj", "Roaming\\Pelmor\\daily.prj"}},
        TClashCase{"NamesThatDifferInCaseOnly",
                   {{"C:\\Work\\Daily.prj", "work"}, {"C:\\Home\\DAILY.PRJ", "home"}},
                   {"C:\\Work\\Daily.prj", "C:\\Home\\DAILY.PRJ"},
                   {"C:\\Work\\Daily.prj", "C:\\Home\\DAILY.PRJ"}},
        TClashCase{"SiblingsOfTwoProjects",
                   {{"C:\\Work\\daily.prj", "work"},
                    {"C:\\Work\\daily.log", "work log"},
                    {"C:\\Home\\daily.log", "home log"}},
                   {"C:\\Work\\daily.prj", "C:\\Home\\daily.prj"},
                   {"C:\\Work\\daily.log", "C:\\Home\\daily.log", "Pelmor\\daily.log"}},
        TClashCase{"TheListsOwnName",
                   {{"C:\\Old\\_PELMOR.prj", "a list, not a project"}},
                   {"C:\\Old\\_PELMOR.prj"},
                   {"C:\\Old\\_PELMOR.prj"}},
        TClashCase{"TheLogsName",
                   {{"C:\\Old\\a.prj", "a"}},
                   {"C:\\Old\\a.prj", "C:\\Old\\TarVex.txt"},
                   {"C:\\Old\\TarVex.txt"}}),
    [](const auto& test) { return std::string(test.param.name); });

// A leftover target answered with "Yes to all" earlier made no difference:
// the clash is found before any question.
TEST_F(MigrationSafetyTest, AClashIsFoundBeforeAnyReplaceQuestion)
{
    Put("C:\\Work\\daily.prj", "work");
    Put("C:\\Home\\daily.prj", "home");
    Put(kTarget + "\\daily.prj", "left over");
    // The answer is there so that a question asked too early would be accepted and would overwrite
    // the leftover. The empty question list and the unchanged content then prove that the clash
    // came first.
    dialogs.replaceAnswers = {TReplaceAnswer::YesToAll};
    Finish({Row("C:\\Work\\daily.prj"), Row("C:\\Home\\daily.prj")}, true);
    EXPECT_TRUE(dialogs.replaceQuestions.empty());
    EXPECT_EQ(Read(kTarget + "\\daily.prj"), "left over");
    EXPECT_EQ(Read("C:\\Work\\daily.prj"), "work");
    EXPECT_EQ(Read("C:\\Home\\daily.prj"), "home");
}

// ---------------------------------------------------------------------------
// One project under two spellings is planned once.

TEST_F(MigrationSafetyTest, OneProjectUnderSeveralSpellingsIsMigratedOnce)
{
    Put("C:\\Old\\a.prj", "[Project]\r\nName=A\r\n");
    Put("C:\\Old\\a.log", "log");
    Put("C:\\Old\\b.prj", "[Project]\r\nName=B\r\n");
    Finish({Row("C:\\Old\\a.prj"), Row("C:\\Old\\.\\a.prj"), Row("C:\\Old\\b.prj"), Row("C:\\OLD\\A.PRJ")}, true);

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, Ansi("移行の完了"));
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(floOpe.FromFiles().Count(), 3);   // a.prj, a.log, b.prj
    const std::string log = Read(kTarget + "\\tarvex.txt");
    // The log is read as raw bytes, so the Japanese phrase goes through Ansi before the search.
    EXPECT_NE(log.find(Ansi("以下のファイルを削除しました。")), std::string::npos) << "the delete succeeded";
    EXPECT_EQ(Read(kTarget + "\\a.prj"), "[Project]\r\nName=A\r\n");
    EXPECT_EQ(Read(kTarget + "\\a.log"), "log");
    std::vector<AnsiString> keys;
    TIniFile(kTarget + "\\_pelmor.prj").ReadSection(ListsSection, keys);
    // The keys of the list section are the projects' new paths. One key per project, in row order,
    // shows that the repeated spellings were not registered again.
    EXPECT_EQ(keys, (std::vector<AnsiString>{kTarget + "\\a.prj", kTarget + "\\b.prj"}));
    EXPECT_EQ(Trashed(), (std::map<std::string, std::string>{
                             {"a.prj", "[Project]\r\nName=A\r\n"}, {"a.log", "log"}, {"b.prj", "[Project]\r\nName=B\r\n"}}));
}

// A row left out as the same project file as an earlier row (a hard link
// under another name) keeps the sibling files that lie only beside it:
// they go with the row kept, under their own names.
TEST_F(MigrationSafetyTest, ASpellingLeftOutKeepsItsOwnSiblingFiles)
{
    Put("C:\\Old\\a.prj", "[Project]\r\nName=A\r\n");
    Put("C:\\Old\\a.log", "log of a");
    // Both names now lead to one file, which no comparison of path text could reveal. The link
    // needs an existing a.prj, hence the Put before it, and std::filesystem needs host paths.
    fs::create_hard_link(Host("C:\\Old\\a.prj"), Host("C:\\Old\\b.prj"));
    Put("C:\\Old\\b.log", "log beside b only");
    Put("C:\\Old\\b.tat", "times beside b only");
    Finish({Row("C:\\Old\\a.prj"), Row("C:\\Old\\b.prj")}, true);

    ASSERT_EQ(terminated, 1);
    EXPECT_EQ(Read(kTarget + "\\b.log"), "log beside b only");
    EXPECT_EQ(Read(kTarget + "\\b.tat"), "times beside b only");
    std::vector<AnsiString> keys;
    TIniFile(kTarget + "\\_pelmor.prj").ReadSection(ListsSection, keys);
    // The second row is dropped as a project, so b.prj gets no entry even though its siblings were
    // copied.
    EXPECT_EQ(keys, std::vector<AnsiString> {kTarget + "\\a.prj"});
    const std::string log = Read(kTarget + "\\tarvex.txt");
    // The log gives a copy as the origin on one line and the target on the next after an arrow,
    // with CRLF line ends.
    EXPECT_NE(log.find("C:\\Old\\b.log\r\n -> " + kTarget + "\\b.log\r\n"), std::string::npos);
    // b.prj is missing from the expected trash: the name left out was neither copied nor deleted,
    // while its siblings were both.
    EXPECT_EQ(Trashed(), (std::map<std::string, std::string> {{"a.prj", "[Project]\r\nName=A\r\n"},
                                                               {"a.log", "log of a"},
                                                               {"b.log", "log beside b only"},
                                                               {"b.tat", "times beside b only"}}));
}

// Two projects of one folder whose names differ only in their extension
// share their sibling files: the same file to the same target, once.
TEST_F(MigrationSafetyTest, ASiblingSharedByTwoRowsIsCopiedOnce)
{
    Put("C:\\Old\\a.prj", "[Project]\r\nName=A\r\n");
    Put("C:\\Old\\a.bak", "[Project]\r\nName=A bak\r\n");
    Put("C:\\Old\\a.log", "shared log");
    Finish({Row("C:\\Old\\a.prj"), Row("C:\\Old\\a.bak")}, false);
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(floOpe.FromFiles().Count(), 3);
    EXPECT_EQ(Read(kTarget + "\\a.log"), "shared log");
}

// ---------------------------------------------------------------------------
// A target that is not a file: nothing goes into it.

struct TNotAFileCase {
    const char* name;
    friend void PrintTo(const TNotAFileCase& c, std::ostream* os) { *os << c.name; }
    const char* folder;   // made under the target folder
};

class NotAFileTest : public MigrationSafetyTest, public testing::WithParamInterface<TNotAFileCase> {};

TEST_P(NotAFileTest, FailsNamingTheTargetAndChangesNothing)
{
    Put("C:\\Old\\a.prj", "a");
    Put("C:\\Old\\b.prj", "b");
    const AnsiString folder = kTarget + "\\" + GetParam().folder;
    // The name that should belong to a file is taken by an empty folder before the run starts.
    MakeHostDirs(prefix.HostOfC(folder));

    // b.prj comes first and its target is free. A run that looked at each target only when its
    // turn came would have copied b.prj before meeting the folder.
    Finish({Row("C:\\Old\\b.prj"), Row("C:\\Old\\a.prj")}, true);

    ExpectRefused(Ansi("コピーエラー"), {folder});
    EXPECT_FALSE(Exists(kTarget + "\\b.prj"));
    // A copy aimed at an existing folder can land inside it, as a.prj\a.prj, so the folder must
    // still be empty.
    EXPECT_TRUE(fs::is_empty(Host(folder)));
    EXPECT_EQ(Read("C:\\Old\\a.prj"), "a");
}

// No row names the targets of the last two cases. The run writes the list and the log itself, and
// their places must be checked before the first copy too.
INSTANTIATE_TEST_SUITE_P(Cases, NotAFileTest,
                         testing::Values(TNotAFileCase{"AProjectsTarget", "a.prj"},
                                         TNotAFileCase{"TheList", "_pelmor.prj"},
                                         TNotAFileCase{"TheLog", "tarvex.txt"}),
                         [](const auto& test) { return std::string(test.param.name); });

// ---------------------------------------------------------------------------
// What a copy would replace: leftovers of an earlier run, and the originals
// themselves when the target folder is where they are.

struct TExistingCase {
    const char* name;
    friend void PrintTo(const TExistingCase& c, std::ostream* os) { *os << c.name; }
    const char* targetFolder;
    // The order counts, because the result is compared as a vector. The flag is true where target
    // and origin are one file.
    std::vector<std::pair<const char*, bool>> existing;   // target file name, the origin itself
};

class ExistingTargetsTest : public MigrationSafetyTest, public testing::WithParamInterface<TExistingCase> {};

// Calls the planning functions directly, with no Finish and no dialogs. For two rows the plan
// holds three pairs, a.prj, its sibling a.log and b.prj, and the pairs whose target exists are
// reported in that order.
TEST_P(ExistingTargetsTest, NamesEachPairWhoseTargetIsThere)
{
    const TExistingCase& c = GetParam();
    Put("C:\\Old\\a.prj", "a");
    Put("C:\\Old\\a.log", "log");
    Put("C:\\Old\\b.prj", "b");
    Put(kTarget + "\\a.log", "left over");
    Put(kTarget + "\\tarvex.txt", "an earlier log is no copy's target");
    const AnsiString folder = c.targetFolder;
    const MigrationPlan rows = {{"C:\\Old\\a.prj", folder + "\\a.prj"}, {"C:\\Old\\b.prj", folder + "\\b.prj"}};
    const TMigrationCopies copies = PlanMigrationCopies(rows, folder);
    // The pairs are worth comparing only if the plan was accepted.
    ASSERT_FALSE(copies.refusal);

    std::vector<std::pair<AnsiString, bool>> found;
    for (const TExistingTarget& e : ExistingTargets(copies.pairs))
        found.emplace_back(ExtractFileName(e.pair.target), e.sameFile);
    std::vector<std::pair<AnsiString, bool>> expected;
    for (const auto& [file, same] : c.existing)
        expected.emplace_back(file, same);
    EXPECT_EQ(found, expected);
    EXPECT_EQ(Read("C:\\Old\\a.log"), "log") << "reads only";
}

// The originals lie in C:\Old, but the last case spells the folder C:\OLD. Their targets must
// still be recognised as the origins themselves, so all three flags are true. The struct keeps a
// bare pointer from kTarget.c_str(), which stays valid because kTarget is an unchanging constant
// at namespace scope.
INSTANTIATE_TEST_SUITE_P(Cases, ExistingTargetsTest,
                         testing::Values(TExistingCase{"Leftover", kTarget.c_str(), {{"a.log", false}}},
                                         TExistingCase{"NoneThere", "C:\\New", {}},
                                         TExistingCase{"TheOriginalsFolder", "C:\\OLD",
                                                       {{"a.prj", true}, {"a.log", true}, {"b.prj", true}}}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// The copies are on the disk before any original goes, and the list and
// the log before the run says it is done.

TEST_F(MigrationSafetyTest, FlushesComeBeforeTheTrashAndBeforeDone)
{
    Put("C:\\Old\\a.prj", "a");
    Put("C:\\Old\\a.log", "log");
    std::vector<std::pair<TCall, std::string>> calls;
    {
        hostfile_testing::TScopedFaults record([&](TCall call, const char* path) {
            calls.emplace_back(call, path);
            return 0;
        });
        Finish({Row("C:\\Old\\a.prj")}, true);
    }
    ASSERT_EQ(terminated, 1);

    const auto first = [&](auto&& match) {
        for (std::size_t i = 0; i < calls.size(); ++i)
            if (match(calls[i]))
                return static_cast<long>(i);
        return -1L;
    };
    const auto last = [&](auto&& match) {
        for (std::size_t i = calls.size(); i-- > 0;)
            if (match(calls[i]))
                return static_cast<long>(i);
        return -1L;
    };
    // Host paths with either separator.
    const auto slashed = [](std::string path) {
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    };
    const auto isCopyPlaced = [&](const auto& c) {
        return (c.first == TCall::Link || c.first == TCall::Rename) &&
               slashed(c.second).find("/Pelmor/a.") != std::string::npos;
    };
#ifdef _WIN32
    // The shell moves the original to the Recycle Bin: the host names the
    // original's own path.
    const std::string trashed = "/Old/a.prj";
#else
    const std::string trashed = "/Trash/files/";
#endif
    const auto isTrashMove = [&](const auto& c) {
        return c.first == TCall::Rename && slashed(c.second).find(trashed) != std::string::npos;
    };
    const auto isLogPlaced = [](const auto& c) {
        return c.first == TCall::Rename && c.second.find("tarvex.txt") != std::string::npos;
    };
    const auto isSync = [](const auto& c) { return c.first == TCall::Sync; };

    const long copied = last(isCopyPlaced);
    const long trashMove = first(isTrashMove);
    ASSERT_GE(copied, 0);
    ASSERT_GT(trashMove, copied);
    bool syncBetween = false;
    for (long i = copied + 1; i < trashMove; ++i)
        syncBetween = syncBetween || isSync(calls[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(syncBetween) << "the copies are flushed before the first original goes";
    EXPECT_GT(last(isSync), last(isLogPlaced)) << "the log is flushed before the completion box";
}

struct TSyncFailureCase {
    const char* name;
    friend void PrintTo(const TSyncFailureCase& c, std::ostream* os) { *os << c.name; }
    int failingSync;          // which flush fails, counting from 1
    bool raises;              // an error leaves the run (list or log)
    // Whether the project list is in place after the failure.
    bool registered;
};

class SyncFailureTest : public MigrationSafetyTest, public testing::WithParamInterface<TSyncFailureCase> {};

TEST_P(SyncFailureTest, NothingIsDeletedAndDoneIsNotSaid)
{
    const TSyncFailureCase& c = GetParam();
    Put("C:\\Old\\a.prj", "a");
    int syncs = 0;
    // The counter rises on Sync calls alone, because && stops at any other call. With failingSync
    // 2 the first flush returns 0 and goes through, the second returns EIO and fails, and later
    // ones pass again.
    hostfile_testing::TScopedFaults failing([&](TCall call, const char*) {
        return call == TCall::Sync && ++syncs == c.failingSync ? EIO : 0;
    });
    // Set before Finish, which then keeps it in place of its own two answers; there is an OK to
    // spare for a further box.
    dialogs.messageAnswers = {IDYES, IDOK, IDOK};
    if (c.raises)
        EXPECT_ANY_THROW(Finish({Row("C:\\Old\\a.prj")}, true));
    else
        Finish({Row("C:\\Old\\a.prj")}, true);

    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(Read("C:\\Old\\a.prj"), "a");
    EXPECT_TRUE(Trashed().empty());
    EXPECT_EQ(Exists(kTarget + "\\_pelmor.prj"), c.registered);
    for (const auto& box : dialogs.messages)
        EXPECT_NE(box.caption, Ansi("移行の完了"));
}

// The copies are flushed first. If that fails, the run ends normally with no list written. The
// second flush is the list's: its failure leaves the run as an exception, with _pelmor.prj already
// in place, and the originals must survive that as well.
INSTANTIATE_TEST_SUITE_P(Cases, SyncFailureTest,
                         testing::Values(TSyncFailureCase{"Copies", 1, false, false},
                                         TSyncFailureCase{"List", 2, true, true}),
                         [](const auto& test) { return std::string(test.param.name); });

} // namespace
