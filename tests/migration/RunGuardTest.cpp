// What the run guards once the check of the plan has passed: an original
// that changed since its copy is not sent to the trash, one migration at a
// time goes into a target folder, "done" waits for the list as read back,
// and an original on another file system goes to that file system's trash.

#include "host/HostCalls.h"
#include "migration/MigrationRun.h"
#include "migration/TargetFolderLock.h"
#include "platform/IniFile.h"
#include "platform/SysUtils.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostfile::sys::TCall;

// An arbitrary non-null handle: here it is only handed to RunMigration as the owner window.
const HWND kWindow = reinterpret_cast<HWND>(0x6A4D);
// Ends in a backslash, unlike kTarget, so a name is appended to kOrigin directly but to kTarget
// after "\\".
const AnsiString kOrigin = "C:\\Old\\";
const AnsiString kTarget = "C:\\users\\u\\AppData\\Roaming\\Pelmor";

// Runs a step of its own before the delete, as the user (or another
// program) might between the copy and the trash.
class TMeddlingOperation : public TFileOperation {
public:
    // Left empty, the class behaves like a plain TFileOperation. When set, it runs before every
    // FO_DELETE request, not just the first one.
    std::function<void()> beforeDelete;
    int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
    {
        // Copies pass straight through, so they are made from the untouched files and the step
        // falls between copy and trash.
        if (func == FO_DELETE && beforeDelete)
            beforeDelete();
        return TFileOperation::PerformOperation(func, from, to);
    }
};

class RunGuardTest : public testing::Test {
protected:
    // a.log has no row in Rows(), yet the tests expect it to be copied and trashed along with
    // a.prj: it stands for the files that travel with a project.
    RunGuardTest()
    {
        home = FreshThrowawayHome();
        // Finish hands these options on to whichever operation it is given. fofAllowUndo is what
        // makes a delete go to the trash instead of removing the file for good.
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        Put(kOrigin + "a.prj", "[Project]\r\nName=A\r\n");
        Put(kOrigin + "a.log", "log of a");
        Put(kOrigin + "b.prj", "[Project]\r\nName=B\r\n");
    }

    // The result of ToHostPath is dereferenced unchecked, so pass only paths that it can map.
    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }
    std::string Read(const AnsiString& windowsPath) const { return ReadHostFile(Host(windowsPath)); }
    bool Exists(const AnsiString& windowsPath) const { return HostExists(Host(windowsPath)); }

    // With the error code overload a missing trash folder gives an empty list instead of an
    // exception. The names are sorted because a directory is read in no fixed order.
    std::vector<std::string> Trashed() const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(home + "/.local/share/Trash/files", ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static MigrationPlan Rows()
    {
        return {{kOrigin + "a.prj", kTarget + "\\a.prj"}, {kOrigin + "b.prj", kTarget + "\\b.prj"}};
    }

    // Runs the two rows of Rows() into kTarget. A test that needs other answers must set
    // dialogs.messageAnswers first, since the defaults are filled in only when that list is empty.
    void Finish(TFileOperation& operation, bool deleteOriginals = true)
    {
        if (dialogs.messageAnswers.empty())
            dialogs.messageAnswers = {IDYES, IDOK, IDOK};
        dialogs.makeDirAnswers = {true};
        operation.SetOptions(floOpe.Options());
        // The callback only counts, so a test can tell a run that reached its end (1) from one
        // that was refused or threw (0).
        RunMigration({Rows(), kTarget, deleteOriginals, &operation, kWindow, [this] { ++terminated; }});
    }

    // Compares the whole caption, not a part of it, after conversion to the ANSI encoding the
    // dialogs use.
    bool Said(const char* caption) const
    {
        return std::any_of(dialogs.messages.begin(), dialogs.messages.end(),
                           [&](const auto& m) { return m.caption == Ansi(caption); });
    }

    // Members are built in this order before the constructor body runs, so the prefix is there
    // when the first file is put into it, and it is torn down after the members below it.
    TTempPrefix prefix;
    std::string home;
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
    int terminated = 0;
};

// ---------------------------------------------------------------------------
// An original that changed after its copy stays where it is.

struct TChangeCase {
    const char* name;
    // Lets gtest name the case in its output instead of dumping the bytes of the struct.
    friend void PrintTo(const TChangeCase& c, std::ostream* os) { *os << c.name; }
    // Gets the host path of a.log, not its Windows path.
    std::function<void(const std::string& hostPath)> change;
};

class ChangedOriginalTest : public RunGuardTest, public testing::WithParamInterface<TChangeCase> {};

TEST_P(ChangedOriginalTest, StaysAndTheUserIsToldWhichAndWhy)
{
    TMeddlingOperation operation;
    const std::string changed = Host(kOrigin + "a.log");
    std::string before;
    operation.beforeDelete = [&] {
        GetParam().change(changed);
        // Read after the change, so one expectation serves every case: "Grown" must keep its
        // longer text, "AttributesSet" its old one.
        before = ReadHostFile(changed);
    };
    Finish(operation);

    EXPECT_EQ(ReadHostFile(changed), before) << "the change is still there";
    EXPECT_FALSE(Exists(kOrigin + "a.prj"));
    EXPECT_FALSE(Exists(kOrigin + "b.prj"));
    EXPECT_EQ(Trashed(), (std::vector<std::string> {"a.prj", "b.prj"}));
    EXPECT_EQ(Read(kTarget + "\\a.log"), "log of a") << "the copy is the one made";

    // The question answered with IDYES, the error naming the file that stays, and the closing
    // message with the count of files left.
    ASSERT_EQ(dialogs.messages.size(), 3u);
    const auto& told = dialogs.messages[1];
    EXPECT_EQ(told.style, MB_OK | MB_ICONERROR);
    EXPECT_NE(told.text.find(kOrigin + "a.log"), AnsiString::npos) << AnsiToUtf8Lenient(told.text);
    EXPECT_NE(told.text.find(Ansi("元の場所に残します")), AnsiString::npos) << AnsiToUtf8Lenient(told.text);
    EXPECT_NE(dialogs.messages[2].text.find(Ansi("1 個は削除できなかった")), AnsiString::npos);
    const std::string log = Read(kTarget + "\\tarvex.txt");
    EXPECT_NE(log.find(Ansi("元の場所に残っています。\r\n\r\n") + kOrigin + "a.log\r\n"), std::string::npos);
    EXPECT_EQ(terminated, 1);
}

// Same size, and the old modification time put back: only the change time
// tells.
void RewriteWithItsOldTime(const std::string& p)
{
#ifdef _WIN32
    // The UTF-8 bytes go in as char8_t; a plain char string would be read in the ANSI code page on
    // Windows.
    const fs::path path(std::u8string(p.begin(), p.end()));
    const auto old = fs::last_write_time(path);
    WriteHostFile(p, "LOG OF A");
    fs::last_write_time(path, old);
#else
    // The times must be taken before the write below, which moves the modification time.
    struct stat st {};
    ::stat(p.c_str(), &st);
    // "LOG OF A" has 8 bytes, as has "log of a", so the size gives nothing away.
    WriteHostFile(p, "LOG OF A");
    // Both times go back to the nanosecond. The change time cannot be set this way: the call
    // itself moves it to now.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
#endif
}

// Content, size and modification time all stay as they were. On POSIX, chmod still moves the
// change time.
void SetAnAttribute(const std::string& p)
{
#ifdef _WIN32
    ::chmod(p.c_str(), 0400);   // the read-only attribute: what Windows has of the bits
#else
    ::chmod(p.c_str(), 0600);
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedOriginalTest,
    testing::Values(
        TChangeCase {"Grown", [](const std::string& p) { WriteHostFile(p, "log of a, and more"); }},
        TChangeCase {"RewrittenWithItsOldTime", RewriteWithItsOldTime},
        TChangeCase {"AttributesSet", SetAnAttribute},
        TChangeCase {"ReplacedByAnotherFile",
                     [](const std::string& p) {
                         // The same 8 bytes, but written to a new file that is then renamed over
                         // the old one: the path leads to another file although its content is
                         // equal.
                         WriteHostFile(p + ".new", "log of a");
                         fs::rename(p + ".new", p);
                     }}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// One migration per target folder at a time.

struct TLockCase {
    const char* name;
    friend void PrintTo(const TLockCase& c, std::ostream* os) { *os << c.name; }
    bool firstFolderExists;
    bool madeAfterTheFirstLock;   // the first run makes it (its copy would)
    const char* second;           // the second run's target folder
    // True when the second Take must be refused, false when both locks may be held together.
    bool secondWaitsInVain;
};

class TargetFolderLockTest : public RunGuardTest, public testing::WithParamInterface<TLockCase> {};

TEST_P(TargetFolderLockTest, ASecondRunIntoTheFolderIsKeptOut)
{
    const TLockCase& c = GetParam();
    // Shortens the wait for a busy folder, which the refused cases have to sit out in full.
    const migration_testing::TScopedLockWait wait(std::chrono::milliseconds(100));
    MakeHostDirs(Host("C:\\users\\u\\AppData\\Roaming\\Other"));
    if (c.firstFolderExists)
        MakeHostDirs(Host(kTarget));
    TTargetFolderLock first;
    // Take returns a refusal, so an empty result means that the lock was obtained.
    ASSERT_FALSE(first.Take(kTarget));
    EXPECT_TRUE(first.Held());
    if (c.madeAfterTheFirstLock)
        MakeHostDirs(Host(kTarget));

    // Both locks live in one process here, so the exclusion has to work between two objects and
    // not only between two processes.
    TTargetFolderLock second;
    const auto refused = second.Take(c.second);
    EXPECT_EQ(refused.has_value(), c.secondWaitsInVain);
    if (refused) {
        EXPECT_EQ(refused->code, TCheckCode::TargetBusy);
        // The refusal names the folder as this caller spelled it, even where the first run spelled
        // it otherwise.
        EXPECT_NE(refused->message.find(c.second), AnsiString::npos);
    }
    first.Release();
    // In "AnotherFolder" second still holds its lock from the call above, so taking the same
    // folder again with the same object must succeed too.
    EXPECT_FALSE(second.Take(c.second)) << "free once the first is over";
}

// "SameFolderOtherSpelling" differs from kTarget in letter case and in its trailing backslash;
// both must lead to the same lock.
INSTANTIATE_TEST_SUITE_P(
    Cases, TargetFolderLockTest,
    testing::Values(TLockCase {"SameFolder", true, false, kTarget.c_str(), true},
                    TLockCase {"SameFolderStillToBeMade", false, false, kTarget.c_str(), true},
                    TLockCase {"SameFolderMadeMeanwhile", false, true, kTarget.c_str(), true},
                    TLockCase {"SameFolderOtherSpelling", true, false, "C:\\USERS\\u\\appdata\\roaming\\PELMOR\\", true},
                    TLockCase {"AnotherFolder", true, false, "C:\\users\\u\\AppData\\Roaming\\Other", false}),
    [](const auto& tested) { return std::string(tested.param.name); });

// The lock holds between processes: while another process migrates into
// the folder, Finish waits a moment, then refuses and changes nothing.
TEST_F(RunGuardTest, ASecondRunIntoTheFolderWaitsThenRefuses)
{
#ifdef _WIN32
    GTEST_SKIP() << "the other run is a forked process, on POSIX systems (the lock itself: TargetFolderLockTest)";
#else
    MakeHostDirs(Host(kTarget));
    // ready carries the child's word that it holds the lock, done the parent's word that the child
    // may end.
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Lives until _exit, which runs no destructors: the fixture is torn down in the parent
        // only, and the lock has to end with the process.
        TTargetFolderLock held;
        const bool took = !held.Take(kTarget);
        char byte = took ? 1 : 0;
        (void)!::write(ready[1], &byte, 1);
        (void)!::read(done[0], &byte, 1);   // until the parent is done
        ::_exit(took ? 0 : 1);
    }
    char byte = 0;
    // Blocks until the child has tried the lock, so Finish cannot get there first.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ASSERT_EQ(byte, 1);

    const migration_testing::TScopedLockWait wait(std::chrono::milliseconds(300));
    Finish(floOpe);

    (void)!::write(done[1], &byte, 1);
    // The child must be gone before the second Finish below, or its lock could still be in the
    // way.
    int status = 0;
    ::waitpid(child, &status, 0);
    for (int fd : {ready[0], ready[1], done[0], done[1]})
        ::close(fd);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, Ansi("移行の実行中"));
    EXPECT_NE(dialogs.messages[1].text.find(kTarget), AnsiString::npos);
    EXPECT_EQ(terminated, 0);
    // Holds for the lock as well: it may leave no file of its own in the target folder.
    EXPECT_TRUE(fs::is_empty(Host(kTarget)));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));

    // Once the other run is over, the same Finish goes through.
    dialogs.messages.clear();
    // Two answers are enough this time: the question and the closing message, as no original stays
    // behind.
    dialogs.messageAnswers = {IDYES, IDOK};
    Finish(floOpe);
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(Said("移行の完了"));
#endif
}

// Another writer drops an entry from the list while it is being flushed:
// the list read back does not name every row, so nothing is deleted and
// "done" is not said.
TEST_F(RunGuardTest, DoneWaitsForEveryRowInTheListAsReadBack)
{
    const std::string list = *winpath::ToHostPath(kTarget + "\\_pelmor.prj");
    {
        // The hook returns 0 for every call, so no call is made to fail; its only effect is the
        // edit to the list. It is in force until the end of this block.
        hostfile_testing::TScopedFaults meddle([&](TCall call, const char*) {
            if (call == TCall::Sync && HostExists(list)) {
                std::string bytes = ReadHostFile(list);
                // The whole line with its line end is cut out, so the rest of the list stays well
                // formed and only b.prj is missing.
                const std::string entry = kTarget + "\\b.prj=1\r\n";
                if (const auto at = bytes.find(entry); at != std::string::npos)
                    WriteHostFile(list, bytes.erase(at, entry.size()));
            }
            return 0;
        });
        // One answer, for the question: the run is expected to throw before any further message.
        dialogs.messageAnswers = {IDYES};
        try {
            Finish(floOpe);
            ADD_FAILURE() << "no error";
        } catch (const ERegistrationIncomplete& e) {
            const AnsiString text = e.what();
            EXPECT_NE(text.find(kTarget + "\\b.prj"), AnsiString::npos) << AnsiToUtf8Lenient(text);
            // The row that is still in the list must not be reported as missing.
            EXPECT_EQ(text.find(kTarget + "\\a.prj"), AnsiString::npos);
        }
    }
    EXPECT_EQ(terminated, 0);
    EXPECT_FALSE(Said("移行の完了"));
    EXPECT_TRUE(Exists(kOrigin + "a.prj"));
    EXPECT_TRUE(Exists(kOrigin + "b.prj"));
    EXPECT_TRUE(Trashed().empty());
    EXPECT_FALSE(Exists(kTarget + "\\tarvex.txt"));
}

// ---------------------------------------------------------------------------
// An original on another file system than the home folder, reached through
// a link: its trash is at the top of the file system it is really on.

TEST_F(RunGuardTest, AnOriginalReachedThroughALinkGoesToItsOwnFileSystemsTrash)
{
#ifdef _WIN32
    GTEST_SKIP() << "the trash at the top of another file system (/dev/shm/.Trash-<uid>) is the Linux desktop's";
#else
    // Differing st_dev values mean different file systems. If home shared one with /dev/shm, the
    // file would belong in the home trash and the test would show nothing.
    struct stat shm {};
    struct stat homeStat {};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(home.c_str(), &homeStat) != 0 || shm.st_dev == homeStat.st_dev ||
        ::access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "needs /dev/shm on a file system of its own";
    // The top of that file system, as the mount table has it.
    std::string top = "/dev/shm";
    // /dev on another device than /dev/shm shows that /dev/shm is itself a mount point, and so the
    // top of its file system.
    struct stat above {};
    ASSERT_EQ(::stat("/dev", &above), 0);
    ASSERT_NE(above.st_dev, shm.st_dev);

    // A folder of our own there, gone with the test.
    struct TShmFolder {
        TShmFolder()
        {
            // mkdtemp fills in the X's in place. If it fails, path stays empty and the destructor
            // removes nothing.
            std::string templ = "/dev/shm/pelmor-elsewhere-XXXXXX";
            if (::mkdtemp(templ.data()))
                path = templ;
        }
        ~TShmFolder()
        {
            std::error_code ec;
            if (!path.empty())
                fs::remove_all(path, ec);
        }
        std::string path;
    } elsewhere;
    ASSERT_FALSE(elsewhere.path.empty());
    const std::string real = elsewhere.path + "/pelmor";
    WriteHostFile(real + "/c.prj", "[Project]\r\nName=C\r\n");
    // The run sees an ordinary folder on C:, while the file behind it lies in /dev/shm.
    fs::create_directory_symlink(real, prefix.HostOfC("C:\\Linked"));
    const std::string trash = top + "/.Trash-" + std::to_string(::geteuid());
    // Noted before the run, so that a trash folder which was already there is kept and only one
    // made by this test is removed.
    const bool trashThere = HostExists(trash);

    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.makeDirAnswers = {true};
    RunMigration({{{"C:\\Linked\\c.prj", kTarget + "\\c.prj"}}, kTarget, true, &floOpe, kWindow,
                  [this] { ++terminated; }});

    const std::string name = fs::path(elsewhere.path).filename().string();
    const std::string record = trash + "/info/c.prj.trashinfo";
    // Looked up and read before the cleanup below deletes both the file and its record.
    const bool trashed = HostExists(trash + "/files/c.prj");
    const std::string info = trashed ? ReadHostFile(record) : "";
    // Leave /dev/shm as it was.
    std::error_code ec;
    fs::remove(trash + "/files/c.prj", ec);
    fs::remove(record, ec);
    if (!trashThere)
        fs::remove_all(trash, ec);

    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(HostExists(real + "/c.prj"));
    EXPECT_TRUE(trashed) << "not in " << trash;
    // The recorded path is relative to the top of the file system, for example
    // "pelmor-elsewhere-Ab12Cd/pelmor/c.prj". The line breaks on both sides make the match cover
    // the entire line.
    EXPECT_NE(info.find("\nPath=" + name + "/pelmor/c.prj\n"), std::string::npos) << info;
    // The folder the link leads to is not the top of its file system, so no trash may be made
    // there.
    EXPECT_FALSE(HostExists(real + "/.Trash-" + std::to_string(::geteuid()))) << "a trash no desktop looks at";
#endif
}

} // namespace
