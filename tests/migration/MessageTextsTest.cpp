// Every text the program shows or writes, taken along its error paths,
// decodes as Shift-JIS whole. A UTF-8 literal joined to a Shift-JIS text,
// or a text cut inside a character, would show as mojibake that nobody can
// read; here it would not decode, or decode with a replacement character.

#include "migration/MigrationPlan.h"
#include "migration/MigrationProgress.h"
#include "migration/MigrationRun.h"
#include "migration/PlanProblem.h"
#include "platform/CopyRecord.h"
#include "platform/HostCalls.h"
#include "platform/HostCopy.h"
#include "platform/IniFile.h"
#include "platform/ShellFileOperation.h"
#include "platform/TextFile.h"
#include "store/ZPelmorProject.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TTexts = std::vector<AnsiString>;

// A Shift-JIS name whose second byte is "\", in every path below.
const std::string kOld = "C:\\旧\\";
// Both folders are held in UTF-8: Ansi() must convert them before they join a Shift-JIS text,
// while HostOfC and Put take them as they stand. The closing backslash lets a file name be
// appended directly.
const std::string kNew = "C:\\新しい\\Pelmor\\";

// An old installation of one project with its log, and the new folder; the
// table's rows work on it.
class TextsFixture : public testing::Test {
public:
    TextsFixture()
    {
        FreshThrowawayHome();
        // The same four options as kWizardFlags, so a run through floOpe and a direct call through
        // Shell work under the same rules.
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        Put(kOld + "表.prj", "[Project]\r\nName=" + Ansi("表") + "\r\n");
        Put(kOld + "表.log", "log");
        MakeHostDirs(prefix.HostOfC(kNew));
    }

    // Only the path is converted here; the bytes are written as given, so Japanese content has to
    // pass through Ansi() first, as in the constructor.
    void Put(const std::string& utf8, const std::string& bytes) const { WriteHostFile(prefix.HostOfC(utf8), bytes); }

    // The texts and captions of the boxes shown since the last call.
    TTexts Shown()
    {
        TTexts texts;
        for (const auto& m : dialogs.messages) {
            texts.push_back(m.text);
            texts.push_back(m.caption);
        }
        for (const auto& i : dialogs.inputs) {
            texts.push_back(i.caption);
            texts.push_back(i.prompt);
        }
        // Emptied so that a case which calls Shell many times collects each box once, not again
        // with every later call.
        dialogs.messages.clear();
        dialogs.inputs.clear();
        return texts;
    }

    // One shell operation on Windows paths given in UTF-8, which fails; the
    // boxes it showed.
    TTexts Shell(std::uint32_t func, const std::vector<std::string>& from, const std::vector<std::string>& to,
                 FILEOP_FLAGS flags, bool fails = true)
    {
        // Builds the list form that the shell call reads: a NUL after each path and one more at
        // the end. Two paths a and b give a, NUL, b, NUL, NUL; no paths, as for a delete's
        // targets, give a lone NUL.
        const auto joined = [](const std::vector<std::string>& paths) {
            AnsiString list;
            for (const std::string& path : paths)
                list += Ansi(path) + '\0';
            return list + '\0';
        };
        // The operation keeps bare pointers into these two strings, so they need names that live
        // past the call; a temporary would be gone before the call reads it.
        const AnsiString pFrom = joined(from);
        const AnsiString pTo = joined(to);
        SHFILEOPSTRUCTA op;
        op.wFunc = func;
        op.pFrom = pFrom.data();
        op.pTo = pTo.data();
        op.fFlags = flags;
        // Enough OKs for several boxes. What is left over is dropped after the call, so it cannot
        // answer a box of a later step.
        dialogs.messageAnswers.assign(4, IDOK);
        SHFileOperationA(&op);
        dialogs.messageAnswers.clear();
        // Success is judged by the aborted flag, not by the return value. Only a copy that
        // prepares another step passes false for fails.
        EXPECT_EQ(op.fAnyOperationsAborted != 0, fails);
        return Shown();
    }

    TMigrationRequest Request(bool deleteOriginals)
    {
        // One row, which names the project alone and not the log beside it. The request points at
        // the fixture's floOpe, so it must not outlive the fixture.
        return {{{Ansi(kOld + "表.prj"), Ansi(kNew + "表.prj")}}, Ansi(kNew), deleteOriginals, &floOpe, nullptr, [] {}};
    }

    TTempPrefix prefix;
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
};

// Hands each progress state to a callback that the case sets, so a case can change a file or ask
// for a stop at an exact point inside a run.
class RecordingView : public IMigrationProgressView {
public:
    void Show(const TMigrationProgressState& state) override
    {
        // The callback is set only after the progress object has been built on this view, and
        // calling an empty std::function would throw.
        if (onShow)
            onShow(state);
    }
    std::function<void(const TMigrationProgressState&)> onShow;
};

// One row of the table: the function drives the fixture down some error paths and returns what it
// collected, and the test body does the checking. The name becomes part of the test's name, so it
// must be unique and hold only letters and digits.
struct TTextsCase {
    const char* name;
    std::function<TTexts(TextsFixture&)> texts;
};

// GoogleTest finds this by the argument's type; without it a failing case would be printed as the
// raw bytes of the struct.
void PrintTo(const TTextsCase& c, std::ostream* os)
{
    *os << c.name;
}

const FILEOP_FLAGS kWizardFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_ALLOWUNDO | FOF_FILESONLY;

// Each case gets a fixture of its own, so the files it leaves or damages do not reach the next
// one. A new case needs only a row here.
const TTextsCase kCases[] = {
    {"ErrorReasons",
     [](TextsFixture&) {
         TTexts texts;
         // The sweep takes in 0 and numbers that may have no wording of their own. The two calls
         // after it add the copy's own mismatch code and a number far outside the range.
         for (int error = 0; error < 140; ++error)
             texts.push_back(FileErrorReason(error));
         texts.push_back(FileErrorReason(hostfile::kCopyMismatch));
         texts.push_back(FileErrorReason(123456));
         return texts;
     }},
    {"PlanProblems",
     [](TextsFixture&) {
         // In Shift-JIS the first character of the name is the bytes 95 5C, and 5C is also the
         // backslash. Code that looks for separators byte by byte would cut the character in half,
         // which the decoding check then reports.
         const AnsiString path = Ansi(kNew + "表.prj");
         const AnsiString folder = Ansi(kNew);
         const AnsiString reason = FileErrorReason(ENOTDIR);
         // The problems are built directly, so texts for a full disk or a read-only file system
         // need no such disk.
         const std::vector<TPlanProblem> problems = {
             OriginUnreadable(path, reason),
             TargetFolderUncreatable(folder, reason),
             TargetNotWritable(path, reason),
             ReadOnlyFileSystem(path),
             DanglingLinkAtTarget(path),
             NoSpace(folder, 1'610'612'736, 1023),
             KeyNotStorable(path),
             ListTooLong(Ansi(kNew + "_pelmor.prj"), 10, 20),
             TargetBusy(folder),
             TargetUnlockable(folder, reason),
             NothingToMigrate(),
             NameClashes({{Ansi("表"), path, Ansi(kNew + "別.prj"), true}}),
             FromRefusal({TPlanRefusal::TKind::SharedTarget, {path, Ansi(kOld + "表.PRJ")}, path}),
             FromRefusal({TPlanRefusal::TKind::RunFileName, {path}, Ansi(kNew + "tarvex.txt")}),
             FromRefusal({TPlanRefusal::TKind::NotAFile, {path}, path}),
         };
         // Sizes on different scales, to reach different units: 512 bytes, 1.5 GiB (1,610,612,736)
         // and 1 MiB (1 << 20).
         TTexts texts = {BytesText(512), BytesText(1'610'612'736), ShortBytesText(512), ShortBytesText(1 << 20)};
         for (const TPlanProblem& problem : problems) {
             texts.push_back(problem.message);
             texts.push_back(problem.caption);
         }
         TPlanReading reading;
         // The message comes back as an optional, so the figures must be ones that yield a text:
         // here 10 of 20 projects were read.
         reading.projectsRead = 10;
         reading.projectsInList = 20;
         texts.push_back(*UnreadProjectsMessage(reading));
         texts.push_back(UnreadProjectsCaption());
         return texts;
     }},
    {"ShellCopyFailures",
     [](TextsFixture& f) {
         f.Put(kOld + "file", "");
         f.Put(kOld + "表.upd", "");
         MakeHostDirs(f.prefix.HostOfC(kOld + "フォルダ"));
         MakeHostDirs(f.prefix.HostOfC(kNew + "表.upd"));
#ifndef _WIN32
         // Windows has no named pipe among a folder's files.
         ::mkfifo(f.prefix.HostOfC(kOld + "管.prj").c_str(), 0600);
#endif
         const std::string prj = kOld + "表.prj";
         TTexts texts;
         const auto add = [&](TTexts more) { texts.insert(texts.end(), more.begin(), more.end()); };
         // Every call from here on must fail, as Shell expects by default. The first ones get a
         // missing source, a folder, two sources for one target, two targets without the
         // multi-target flag, and a drive that does not exist.
         add(f.Shell(FO_COPY, {kOld + "無い.prj"}, {kNew + "無い.prj"}, kWizardFlags));
         add(f.Shell(FO_COPY, {kOld + "フォルダ"}, {kNew + "フォルダ"}, FOF_MULTIDESTFILES | FOF_SILENT));
         add(f.Shell(FO_COPY, {prj, prj}, {kNew + "表.prj"}, kWizardFlags));
         add(f.Shell(FO_COPY, {prj}, {kNew, kNew}, FOF_SILENT));
         add(f.Shell(FO_COPY, {"Q:\\表.prj"}, {kNew + "表.prj"}, kWizardFlags));
         // On Windows nothing was made under this name, so there the call is one more missing
         // source; it has to fail either way.
         add(f.Shell(FO_COPY, {kOld + "管.prj"}, {kNew + "管.prj"}, kWizardFlags));
         // Into the folder, where a folder has the file's name.
         add(f.Shell(FO_COPY, {kOld + "表.upd"}, {kNew}, kWizardFlags | FOF_NOCONFIRMATION));
         add(f.Shell(FO_COPY, {prj}, {prj}, kWizardFlags | FOF_NOCONFIRMATION));
         // A file where a folder of the path would be: error number 20.
         add(f.Shell(FO_COPY, {prj}, {kOld + "file\\下\\表.prj"}, kWizardFlags | FOF_NOCONFIRMMKDIR));
         {
#ifdef _WIN32
             // The Win32 host copies by writes of its own.
             constexpr auto kCopying = hostfile::sys::TCall::Write;
#else
             constexpr auto kCopying = hostfile::sys::TCall::Copy;
#endif
             // Lives only in this block, so just this copy runs out of space. Other kinds of call
             // get 0 and go through.
             const hostfile_testing::TScopedFaults full(
                 [](hostfile::sys::TCall call, const char*) { return call == kCopying ? ENOSPC : 0; });
             add(f.Shell(FO_COPY, {prj}, {kNew + "表.prj"}, kWizardFlags));
         }
         return texts;
     }},
    {"ShellDeleteFailures",
     [](TextsFixture& f) {
         TTexts texts;
         const auto add = [&](TTexts more) { texts.insert(texts.end(), more.begin(), more.end()); };
         add(f.Shell(FO_DELETE, {kOld + "無い.prj"}, {}, kWizardFlags));
         add(f.Shell(FO_DELETE, {"C:\\"}, {}, FOF_SILENT | FOF_ALLOWUNDO));
         // Changed after its copy: kept, and the box says why.
         const shellop::TScopedCopyRecord copied;
         // Must succeed while the copy record is alive, since the delete below is judged against
         // it. Its boxes are not collected.
         f.Shell(FO_COPY, {kOld + "表.log"}, {kNew + "表.log"}, kWizardFlags, false);
         f.Put(kOld + "表.log", "changed since its copy");
         add(f.Shell(FO_DELETE, {kOld + "表.log"}, {}, kWizardFlags));
         return texts;
     }},
    {"RunDoneWithItsLog",
     [](TextsFixture& f) {
         f.dialogs.messageAnswers = {IDYES, IDOK};
         RunMigration(f.Request(true));
         TTexts texts = f.Shown();
         // Splitting at line feeds cannot cut a character, because no second byte in Shift-JIS is
         // 0A.
         std::istringstream log(ReadHostFile(f.prefix.HostOfC(kNew + "tarvex.txt")));
         for (std::string line; std::getline(log, line);)
             texts.push_back(line);
         texts.push_back(CopyErrorText());
         texts.push_back(CopyErrorCaption());
         return texts;
     }},
    {"RunWithAnOriginalThatStays",
     [](TextsFixture& f) {
         // An original changed between the copy and the delete stays; the
         // completion and the log say so.
         RecordingView view;
         TMigrationProgress progress(view, 0);
         view.onShow = [&](const TMigrationProgressState& state) {
             // Deleting with no file done yet lies after the copies and before the first delete. A
             // change made earlier would be copied along, and one made later would find the
             // original gone.
             if (state.step == TMigrationStep::Deleting && state.filesDone == 0)
                 f.Put(kOld + "表.log", "changed since its copy");
         };
         // One OK more than in the run where everything is deleted, for a further box.
         f.dialogs.messageAnswers = {IDYES, IDOK, IDOK};
         RunMigration(f.Request(true), &progress);
         TTexts texts = f.Shown();
         std::istringstream log(ReadHostFile(f.prefix.HostOfC(kNew + "tarvex.txt")));
         for (std::string line; std::getline(log, line);)
             texts.push_back(line);
         return texts;
     }},
    {"RunStopped",
     [](TextsFixture& f) {
         TTexts texts;
         // The first pass lets the copied project be removed after the stop; in the second that
         // removal fails, so the texts about a copy left behind are reached too.
         for (const bool stuck : {false, true}) {
             RecordingView view;
             TMigrationProgress progress(view, 0);
             view.onShow = [&](const TMigrationProgressState& state) {
                 // Asks for the stop once one file has been copied, so there is something to take
                 // back.
                 if (state.step == TMigrationStep::Copying && state.filesDone == 1)
                     progress.RequestStop();
             };
             const std::string copy = f.prefix.HostOfC(kNew + "表.prj");
             const hostfile_testing::TScopedFaults faults([&](hostfile::sys::TCall call, const char* path) {
                 // Comparing with a std::string compares the characters, not the pointers. Other
                 // unlinks still work.
                 return stuck && call == hostfile::sys::TCall::Unlink && path == copy ? EIO : 0;
             });
             f.dialogs.messageAnswers = {IDYES, IDOK};
             RunMigration(f.Request(false), &progress);
             const TTexts shown = f.Shown();
             texts.insert(texts.end(), shown.begin(), shown.end());
         }
         return texts;
     }},
    {"RegistrationFailures",
     [](TextsFixture& f) {
         TTexts texts;
         const auto raised = [&](const std::function<void()>& action) {
             try {
                 action();
                 // Reached only when the action did not throw. The failure is recorded and the
                 // case goes on, so the remaining errors are still gathered.
                 ADD_FAILURE() << "no error";
             } catch (const std::exception& e) {
                 texts.push_back(e.what());
             }
         };
         // Rows whose keys Pelmor's list cannot give back whole.
         MigrationPlan rows;
         // The numbers 1000 to 1399 keep all keys the same length: 17 bytes of folder, 27 of name,
         // 4 digits and 4 of extension make 52 in Shift-JIS. No key is long by itself, but 400 of
         // them come to 20,800 bytes.
         for (int i = 0; i < 400; ++i)
             rows.push_back({"", Ansi(kNew + "表の長い名前のプロジェクト-" + std::to_string(1000 + i) + ".prj")});
         raised([&] { RegisterProjects(rows, Ansi(kNew)); });
         // The list written, but not onto the disk.
         MakeHostDirs(f.prefix.HostOfC("C:\\別"));
         raised([&] {
             // Only the flush fails, so the list's writes go through and the error comes from the
             // last step.
             const hostfile_testing::TScopedFaults faults(
                 [](hostfile::sys::TCall call, const char*) { return call == hostfile::sys::TCall::Sync ? EIO : 0; });
             RegisterProjects({{"", Ansi("C:\\別\\表.prj")}}, Ansi("C:\\別\\"));
         });
         raised([&] { TIniFile(Ansi("Q:\\表.ini")).WriteString("S", "K", "V"); });
         raised([&] { SaveLinesToFile({"x"}, Ansi("Q:\\表.txt")); });
         // This one takes a folder, hence the closing backslash, where the two before it take a
         // file.
         raised([&] { SaveMigrationLog({"x"}, Ansi("Q:\\表\\")); });
         return texts;
     }},
    {"NameClashQuestion",
     [](TextsFixture& f) {
         const AnsiString list = Ansi(kNew + "_pelmor.prj");
         TZPelmorProjectManager manager(list);
         manager.PrepareList("");
         manager.AddProject(Ansi(kNew + "一.prj"));
         TZProjectSection other;
         other.FilePath = Ansi(kNew + "二.prj");
         // Borrowing the first project's name under a different path is what makes the names
         // clash. The project must have been added before, or at(0) would throw.
         other.Name = manager.ProjectSections.at(0).Name;
         f.dialogs.inputAnswers = {Ansi("別の名前")};
         manager.SaveProject(other);
         return f.Shown();
     }},
};

// The fixture is already a testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class TextsAlongErrorPaths : public TextsFixture, public testing::WithParamInterface<TTextsCase> {};

TEST_P(TextsAlongErrorPaths, DecodeAsShiftJisWhole)
{
    const TTexts texts = GetParam().texts(*this);
    ASSERT_FALSE(texts.empty());
    std::size_t nonEmpty = 0;
    for (const AnsiString& text : texts) {
        // Empty texts are allowed, as a log may have blank lines, but they decode trivially.
        // Counting the others keeps a case from passing on empty texts alone.
        nonEmpty += text.empty() ? 0 : 1;
        const std::string shown = AnsiToUtf8Lenient(text);
        EXPECT_TRUE(AnsiToUtf8(text).has_value()) << shown;
        // EF BF BD is the replacement character U+FFFD in UTF-8. The strict decoding above catches
        // bytes that are not Shift-JIS; this catches a text in which a character was already lost.
        EXPECT_EQ(shown.find("\xEF\xBF\xBD"), std::string::npos) << shown;
    }
    EXPECT_GT(nonEmpty, 0u);
}

INSTANTIATE_TEST_SUITE_P(Paths, TextsAlongErrorPaths, testing::ValuesIn(kCases),
                         [](const auto& named) { return std::string(named.param.name); });

// The text that was garbled, and the error that had none of its own.
TEST(FileErrorReasons, NameAPathThroughAFileAndNumberTheRest)
{
    EXPECT_EQ(AnsiToUtf8Lenient(FileErrorReason(ENOTDIR)), "パスの途中にフォルダではなくファイルがあります。");
    // A number without wording of its own must still appear in the text, so that the user can
    // report it.
    EXPECT_EQ(AnsiToUtf8Lenient(FileErrorReason(123456)), "エラーが発生しました (エラー番号 123456)。");
}

} // namespace
