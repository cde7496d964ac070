// Every check of the plan comes before the first copy: a refused Finish
// shows one box, stays on its page, and leaves the origins, the target
// folder, the target list, the log and the trash exactly as they were.

#include "migration/MigrationRun.h"
#include "migration/NameClashes.h"
#include "migration/PlanCheck.h"
#include "platform/HostFile.h"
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
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes a file size bytes long without writing them (sparse where the file
// system can be).
bool Resize(const std::string& hostPath, std::uint64_t size)
{
#ifdef _WIN32
    std::error_code ec;
    fs::resize_file(fs::path(std::u8string(hostPath.begin(), hostPath.end())), size, ec);
    return !ec;
#else
    return ::truncate(hostPath.c_str(), static_cast<off_t>(size)) == 0;
#endif
}

const HWND kWindow = reinterpret_cast<HWND>(0xC4EC);
const AnsiString kTarget = "C:\\users\\u\\AppData\\Roaming\\Pelmor";

#ifndef _WIN32
constexpr uid_t kNobody = 65534;

// Runs body in a child process once prepare (dropping rights, mounting)
// has succeeded there. 0: body held; 1: it did not; 3: prepare failed.
int InChild(const std::function<bool()>& prepare, const std::function<bool()>& body)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(!prepare() ? 3 : body() ? 0 : 1);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return 2;
    return WEXITSTATUS(status);
}
#endif

class PlanCheckTest : public testing::Test {
protected:
    PlanCheckTest()
    {
        home = FreshThrowawayHome();
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        Put("C:\\Old\\a.prj", "[Project]\r\nName=A\r\n");
        Put("C:\\Old\\a.log", "log of a");
        Put("C:\\Old\\b.prj", "[Project]\r\nName=B\r\n");
    }

    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }

    static MigrationPlan Rows(const AnsiString& target = kTarget)
    {
        return {{"C:\\Old\\a.prj", target + "\\a.prj"}, {"C:\\Old\\b.prj", target + "\\b.prj"}};
    }

    // Every file of drive C: and of the home folder (so the trash too),
    // with its kind and bytes (a large file by its size and time).
    std::map<std::string, std::string> Snapshot() const
    {
        std::map<std::string, std::string> entries;
        for (const std::string& root : {prefix.DriveC(), home}) {
            std::error_code ec;
            for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec)) {
                const std::string path = it->path().string();
#ifdef _WIN32
                const std::uintmax_t size = it->is_regular_file() ? it->file_size() : 0;
                const std::string time = std::to_string(it->last_write_time().time_since_epoch().count());
#else
                struct stat st {};
                ::lstat(path.c_str(), &st);
                const auto size = static_cast<std::uintmax_t>(st.st_size);
                const std::string time = std::to_string(st.st_mtim.tv_nsec);
#endif
                entries[path] = it->is_symlink() ? "-> " + fs::read_symlink(it->path()).string()
                                : !it->is_regular_file() ? "folder"
                                : size < (1 << 20) ? ReadHostFile(path)
                                                   : std::to_string(size) + " " + time;
            }
        }
        return entries;
    }

    // Finish as the wizard runs it, answering Yes and then OK.
    void Finish(const MigrationPlan& rows, const AnsiString& target = kTarget)
    {
        dialogs.messageAnswers = {IDYES, IDOK};
        RunMigration({rows, target, true, &floOpe, kWindow, [this] { ++terminated; }});
    }

    // One refusal box after the question, naming what it must; and not a
    // file changed anywhere.
    bool Refused(const AnsiString& caption, const std::vector<AnsiString>& named,
                 const std::map<std::string, std::string>& before) const
    {
        bool ok = dialogs.messages.size() == 2 && dialogs.messages[1].caption == caption &&
                  dialogs.messages[1].style == (MB_OK | MB_ICONERROR) && dialogs.messages[1].owner == kWindow;
        for (const AnsiString& text : named)
            ok = ok && dialogs.messages.size() == 2 && dialogs.messages[1].text.find(text) != AnsiString::npos;
        return ok && terminated == 0 && Snapshot() == before;
    }

    void ExpectRefused(const AnsiString& caption, const std::vector<AnsiString>& named,
                       const std::map<std::string, std::string>& before) const
    {
        EXPECT_TRUE(Refused(caption, named, before))
            << (dialogs.messages.size() > 1 ? AnsiToUtf8Lenient(dialogs.messages[1].caption) + ": " +
                                                  AnsiToUtf8Lenient(dialogs.messages[1].text)
                                            : std::string("no refusal box"));
    }

    TTempPrefix prefix;
    std::string home;
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
    int terminated = 0;
};

// ---------------------------------------------------------------------------
// What stands in the way at the target, set up before Finish.

struct TRefusalCase {
    const char* name;
    friend void PrintTo(const TRefusalCase& c, std::ostream* os) { *os << c.name; }
    std::function<void(const TTempPrefix&)> setUp;
    const char* targetFolder;   // nullptr: kTarget
    const char* caption;
    std::vector<const char*> named;   // UTF-8
};

class RefusalTest : public PlanCheckTest, public testing::WithParamInterface<TRefusalCase> {};

std::string HostOf(const TTempPrefix& prefix, const AnsiString& windowsPath)
{
    return prefix.HostOfC(*AnsiToUtf8(windowsPath));
}

void PutIn(const TTempPrefix& prefix, const AnsiString& windowsPath, const std::string& bytes)
{
    WriteHostFile(HostOf(prefix, windowsPath), bytes);
}

#ifdef _WIN32
// What Windows has no counterpart of, by case.
const std::map<std::string, const char*> kPosixOnlyRefusals = {
    {"AParentThatTakesNoNewFolder", "a folder's read-only attribute keeps nothing out of it on Windows"},
    {"ATargetFolderThatTakesNoNewFile", "a folder's read-only attribute keeps nothing out of it on Windows"},
    {"ADanglingLinkAtATarget", "a link inside a profile is a reparse point on Windows, refused as such"},
    {"ADanglingLinkAsTheList", "a link inside a profile is a reparse point on Windows, refused as such"},
    {"ALinkLoopAsTheLog", "a link inside a profile is a reparse point on Windows, refused as such"},
};
#endif

TEST_P(RefusalTest, NothingIsCopiedRegisteredOrDeleted)
{
    const TRefusalCase& c = GetParam();
#ifdef _WIN32
    if (const auto it = kPosixOnlyRefusals.find(c.name); it != kPosixOnlyRefusals.end())
        GTEST_SKIP() << it->second;
#endif
    c.setUp(prefix);
    const AnsiString target = c.targetFolder ? Ansi(c.targetFolder) : kTarget;
    const auto before = Snapshot();

    Finish(Rows(target), target);

    std::vector<AnsiString> named;
    for (const char* text : c.named)
        named.push_back(Ansi(text));
    ExpectRefused(Ansi(c.caption), named, before);
}

void ReadOnly(const std::string& hostPath)
{
    ASSERT_EQ(::chmod(hostPath.c_str(), fs::is_directory(hostPath) ? 0555 : 0444), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    testing::Values(
        TRefusalCase {"AFileWhereTheTargetFoldersParentWouldBe",
                      [](const TTempPrefix& p) { PutIn(p, "C:\\users\\u\\AppData\\Roaming", "a file"); },
                      nullptr,
                      "書き込みエラー",
                      {"Roaming\\Pelmor", "を作成できない", "途中に同じ名前のファイル"}},
        TRefusalCase {"AParentThatTakesNoNewFolder",
                      [](const TTempPrefix& p) {
                          MakeHostDirs(HostOf(p, "C:\\users\\u\\AppData\\Roaming"));
                          ReadOnly(HostOf(p, "C:\\users\\u\\AppData\\Roaming"));
                      },
                      nullptr,
                      "書き込みエラー",
                      {"Roaming\\Pelmor", "を作成できない"}},
        TRefusalCase {"ATargetFolderThatTakesNoNewFile",
                      [](const TTempPrefix& p) {
                          MakeHostDirs(HostOf(p, kTarget));
                          ReadOnly(HostOf(p, kTarget));
                      },
                      nullptr,
                      "書き込みエラー",
                      {"Roaming\\Pelmor", "に書き込めない"}},
        TRefusalCase {"AReadOnlyTargetList",
                      [](const TTempPrefix& p) {
                          PutIn(p, kTarget + "\\_pelmor.prj", "[Lists]\r\n");
                          ReadOnly(HostOf(p, kTarget + "\\_pelmor.prj"));
                      },
                      nullptr,
                      "書き込みエラー",
                      {"Pelmor\\_pelmor.prj", "に書き込めない"}},
        TRefusalCase {"AReadOnlyLeftoverAtATarget",
                      [](const TTempPrefix& p) {
                          PutIn(p, kTarget + "\\a.log", "left over");
                          ReadOnly(HostOf(p, kTarget + "\\a.log"));
                      },
                      nullptr,
                      "書き込みエラー",
                      {"Pelmor\\a.log"}},
        TRefusalCase {"AListedProjectThatCannotBeSavedAgain",
                      [](const TTempPrefix& p) {
                          PutIn(p, "C:\\Mine\\own.prj", "[Project]\r\nName=Own\r\n");
                          ReadOnly(HostOf(p, "C:\\Mine\\own.prj"));
                          PutIn(p, kTarget + "\\_pelmor.prj", "[Lists]\r\nC:\\Mine\\own.prj=1\r\n");
                      },
                      nullptr,
                      "書き込みエラー",
                      {"C:\\Mine\\own.prj"}},
        TRefusalCase {"ADanglingLinkAtATarget",
                      [](const TTempPrefix& p) {
                          MakeHostDirs(HostOf(p, kTarget));
                          fs::create_symlink("gone.log", HostOf(p, kTarget + "\\a.log"));
                      },
                      nullptr,
                      "コピーエラー",
                      {"Pelmor\\a.log", "行き先のないリンク"}},
        TRefusalCase {"ADanglingLinkAsTheList",
                      [](const TTempPrefix& p) {
                          MakeHostDirs(HostOf(p, kTarget));
                          fs::create_symlink("/nonexistent/_pelmor.prj", HostOf(p, kTarget + "\\_pelmor.prj"));
                      },
                      nullptr,
                      "コピーエラー",
                      {"Pelmor\\_pelmor.prj", "行き先のないリンク"}},
        TRefusalCase {"ALinkLoopAsTheLog",
                      [](const TTempPrefix& p) {
                          MakeHostDirs(HostOf(p, kTarget));
                          fs::create_symlink("tarvex.txt", HostOf(p, kTarget + "\\tarvex.txt"));
                      },
                      nullptr,
                      "コピーエラー",
                      {"Pelmor\\tarvex.txt", "行き先のないリンク"}},
        TRefusalCase {"AnEqualsSignInTheTargetFolder",
                      [](const TTempPrefix&) {},
                      "C:\\Data=1\\Pelmor",
                      "プロジェクトリストへの登録",
                      {"C:\\Data=1\\Pelmor\\a.prj", "登録できない文字"}}),

    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// What only another identity, or another file system, can show.

// Root reads and writes everything; an ordinary user meets the permission
// bits. The run goes on as nobody, in a process of its own.
class AsAnotherUserTest : public PlanCheckTest {
protected:
#ifdef _WIN32
    void SetUp() override { GTEST_SKIP() << "another identity is another uid in a forked process, on POSIX systems"; }
#endif

    // Everyone may reach and change everything of the prefix but what the
    // test takes away afterwards.
    void OpenToAll() const
    {
        for (const auto& entry : fs::recursive_directory_iterator(prefix.Root()))
            if (!entry.is_symlink())
                fs::permissions(entry.path(), fs::perms::all, fs::perm_options::add);
        for (std::string folder = prefix.Root(); folder.size() > 1; folder = fs::path(folder).parent_path().string())
            fs::permissions(folder, fs::perms::others_exec, fs::perm_options::add);
    }

    void RunAsNobody(const AnsiString& caption, const std::vector<AnsiString>& named)
    {
#ifdef _WIN32
        (void)caption;
        (void)named;
#else
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root to act as another user";
        const auto before = Snapshot();
        const int status = InChild([] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; },
                                   [&] {
                                       // What nobody can see of the files, before and after.
                                       const auto seen = Snapshot();
                                       Finish(Rows());
                                       return Refused(caption, named, seen);
                                   });
        EXPECT_EQ(status, 0) << "1: not refused as it should be; 3: could not become nobody";
        EXPECT_EQ(Snapshot(), before);
#endif
    }
};

TEST_F(AsAnotherUserTest, AnOriginThatCannotBeReadIsFoundBeforeAnyCopy)
{
    // The project file is there to read; its sibling is not.
    Put("C:\\Old\\b.log", "nobody may read this");
    OpenToAll();
    ASSERT_EQ(::chmod(Host("C:\\Old\\b.log").c_str(), 0600), 0);
    RunAsNobody(Ansi("コピーエラー"), {"C:\\Old\\b.log", Ansi("読み取れない")});
}

TEST_F(AsAnotherUserTest, AnotherUsersListIsFoundBeforeAnyCopy)
{
    Put(kTarget + "\\_pelmor.prj", "[Lists]\r\n");
    OpenToAll();
    ASSERT_EQ(::chmod(Host(kTarget + "\\_pelmor.prj").c_str(), 0644), 0);   // root's own
    RunAsNobody(Ansi("書き込みエラー"), {"Pelmor\\_pelmor.prj"});
}

// A target folder on a file system mounted read-only: the mount lives in a
// namespace of the child's own and goes with it.
TEST_F(PlanCheckTest, ATargetOnAReadOnlyFileSystemIsFoundBeforeAnyCopy)
{
#ifdef _WIN32
    GTEST_SKIP() << "a read-only mount is made in a mount namespace of Linux";
#else
    MakeHostDirs(Host(kTarget));
    const std::string folder = Host(kTarget);
    const auto before = Snapshot();
    const int status = InChild(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
        },
        [&] {
            Finish(Rows());
            // Beside the mount the prefix is as it was, but the folder shows
            // the empty read-only file system.
            return dialogs.messages.size() == 2 && dialogs.messages[1].caption == Ansi("書き込みエラー") &&
                   dialogs.messages[1].text.find(Ansi("読み取り専用のファイル システム")) != AnsiString::npos;
        });
    if (status == 3)
        GTEST_SKIP() << "this process may not mount a file system";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Snapshot(), before);
#endif
}

// ---------------------------------------------------------------------------
// Space: the plan's bytes against what the target's file system has free.

TEST_F(PlanCheckTest, ACopyLargerThanTheFreeSpaceIsRefusedNamingBothAmounts)
{
    MakeHostDirs(Host(kTarget));
    const auto space = hostfile::SpaceAt(Host(kTarget));
    ASSERT_TRUE(space);
    // A sparse file takes no room on the disk of its own.
    const std::uint64_t size = space->available + (64 << 20);
    if (!Resize(Host("C:\\Old\\a.log"), size))
        GTEST_SKIP() << "this file system takes no file that large";
    const auto before = Snapshot();
    // Were the check to let it through, the copy would fill the disk: an
    // operation that copies nothing stands in for the shell's.
    struct TNoCopy : public TFileOperation {
        int PerformOperation(std::uint32_t func, const AnsiString& from, const AnsiString& to) override
        {
            return func == FO_COPY ? 1 : TFileOperation::PerformOperation(func, from, to);
        }
    } noCopy;
    noCopy.SetOptions(floOpe.Options());
    dialogs.messageAnswers = {IDYES, IDOK};
    RunMigration({Rows(), kTarget, true, &noCopy, kWindow, [this] { ++terminated; }});

    ExpectRefused(Ansi("空き領域の不足"), {kTarget, Ansi("必要な空き領域: "), Ansi("現在の空き領域: ")}, before);
    ASSERT_EQ(dialogs.messages.size(), 2u);
    const AnsiString& text = dialogs.messages[1].text;
    const std::size_t needed = text.find(Ansi("必要な空き領域: "));
    const std::size_t free = text.find(Ansi("現在の空き領域: "));
    // Both in exact bytes too: the need is at least the file itself.
    EXPECT_NE(text.find(Ansi("バイト"), needed), AnsiString::npos);
    const auto bytes = [&](std::size_t from) {
        const std::size_t open = text.find('(', from);
        std::string digits;
        for (std::size_t i = open + 1; i < text.size() && text[i] != ' '; ++i)
            if (text[i] != ',')
                digits += text[i];
        return std::stoull(digits);
    };
    EXPECT_GE(bytes(needed), size);
    EXPECT_LT(bytes(free), bytes(needed));
}

// Two target folders on one file system (two users of one machine): each
// plan fits alone, the two together do not.
TEST_F(PlanCheckTest, PlansOfOneRunShareTheSpaceOfTheirFileSystem)
{
    MakeHostDirs(Host("C:\\One"));
    const auto space = hostfile::SpaceAt(Host("C:\\One"));
    ASSERT_TRUE(space);
    const std::uint64_t size = space->available / 10 * 6;
    if (!Resize(Host("C:\\Old\\a.log"), size))
        GTEST_SKIP() << "this file system takes no file that large";

    TPlanChecker checker;
    const TPlanCheck one = checker.Check(Rows("C:\\One"), "C:\\One");
    const TPlanCheck two = checker.Check(Rows("C:\\Two"), "C:\\Two");
    EXPECT_FALSE(one.problem) << AnsiToUtf8Lenient(one.problem->message);
    ASSERT_TRUE(two.problem);
    EXPECT_EQ(two.problem->code, TCheckCode::NoSpace);
    EXPECT_STREQ(CheckCodeName(two.problem->code), "no-space");
    EXPECT_FALSE(CheckMigrationPlan(Rows("C:\\Two"), "C:\\Two").problem) << "alone it fits";
}

// ---------------------------------------------------------------------------
// The list Pelmor reads through its 16,384-byte key buffer.

TEST_F(PlanCheckTest, ATargetListPelmorCouldNotShowWholeIsRefusedNamingHowManyFit)
{
    // Keys of 60 bytes each with their zero byte: 270 take 16,200 bytes,
    // which leaves 183 of the buffer with its closing zero byte.
    std::string list = "[Lists]\r\n";
    std::vector<AnsiString> keys;
    for (int i = 0; i < 270; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "%05d.prj", i);
        const AnsiString key = kTarget + "\\projects-of-old-" + name;
        ASSERT_EQ(key.size(), 59u);
        keys.push_back(key);
        list += key + "=1\r\n";
    }
    Put(kTarget + "\\_pelmor.prj", list);
    MigrationPlan rows;
    for (const char* name : {"a", "b", "c", "d"}) {
        Put(AnsiString("C:\\Old\\") + name + "-project-of-its-own-long-name-here.prj", "x");
        rows.push_back({AnsiString("C:\\Old\\") + name + "-project-of-its-own-long-name-here.prj",
                        kTarget + "\\" + name + "-project-of-its-own-long-name-here.prj"});
        ASSERT_EQ(rows.back().target.size(), 73u);
    }
    const auto before = Snapshot();

    Finish(rows);

    // Two keys of 74 bytes with their zero bytes fit in 183, three do not.
    ExpectRefused(Ansi("プロジェクトリストへの登録"),
                  {Ansi("移行するプロジェクトは 4 個"), Ansi("登録できるのは 2 個まで"), Ansi("パスを短くすると")}, before);

    // With a shorter target folder, the same rows fit a list of the same
    // keys.
    dialogs.messages.clear();
    std::string shortList = "[Lists]\r\n";
    for (std::size_t i = 0; i < 200; ++i)
        shortList += keys[i] + "=1\r\n";
    Put("C:\\P\\_pelmor.prj", shortList);
    MigrationPlan shortRows;
    for (const MigrationRow& row : rows)
        shortRows.push_back({row.origin, "C:\\P\\" + ExtractFileName(row.target)});
    EXPECT_FALSE(CheckMigrationPlan(shortRows, "C:\\P").problem);
}

// ---------------------------------------------------------------------------
// Names that would clash, found in advance by the same rule as the save's:
// exact bytes, two different entries.

struct TNameCase {
    const char* name;
    friend void PrintTo(const TNameCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::pair<const char*, const char*>> listed;   // project file name in the target folder, its name
    std::vector<std::pair<const char*, const char*>> added;    // project file name in C:\New, its name
    std::vector<std::string> clashes;                          // "name: project / other [own]"
};

class NameClashTest : public PlanCheckTest, public testing::WithParamInterface<TNameCase> {
protected:
    const AnsiString folder = "C:\\T\\";

    MigrationPlan SetUp(const TNameCase& c) const
    {
        std::string list = "[Lists]\r\n";
        for (const auto& [file, name] : c.listed) {
            if (name)
                Put(folder + file, "[Project]\r\nName=" + Ansi(name) + "\r\n");
            list += folder + file + "=1\r\n";
        }
        Put(folder + "_pelmor.prj", list);
        MigrationPlan rows;
        for (const auto& [file, name] : c.added) {
            Put(AnsiString("C:\\New\\") + file, "[Project]\r\nName=" + Ansi(name) + "\r\n");
            rows.push_back({AnsiString("C:\\New\\") + file, folder + file});
        }
        return rows;
    }
};

TEST_P(NameClashTest, AreFoundBeforeAnyCopy)
{
    const TNameCase& c = GetParam();
    const MigrationPlan rows = SetUp(c);

    const TPlanCheck check = CheckMigrationPlan(rows, folder);

    ASSERT_FALSE(check.problem) << AnsiToUtf8Lenient(check.problem->message);
    std::vector<std::string> found;
    for (const TNameClash& clash : check.nameClashes)
        found.push_back(AnsiToUtf8Lenient(clash.name) + ": " + AnsiToUtf8Lenient(ExtractFileName(clash.project)) +
                        " / " + AnsiToUtf8Lenient(ExtractFileName(clash.other)) + (clash.incoming ? "" : " [own]"));
    EXPECT_EQ(found, c.clashes);
}

// What the check foretells is what the registration does: it asks about
// the projects found, in that order, and about no other.
TEST_P(NameClashTest, AreThoseTheRegistrationAsksAbout)
{
    const MigrationPlan rows = SetUp(GetParam());
    const std::vector<TNameClash> clashes = CheckMigrationPlan(rows, folder).nameClashes;
    for (std::size_t i = 0; i < clashes.size(); ++i)
        dialogs.inputAnswers.push_back("Fresh " + std::to_string(i));
    dialogs.replaceAnswers = {TReplaceAnswer::YesToAll};

    Finish(rows, folder);

    ASSERT_EQ(terminated, 1);
    ASSERT_EQ(dialogs.inputs.size(), clashes.size());
    for (std::size_t i = 0; i < clashes.size(); ++i) {
        EXPECT_EQ(dialogs.inputs[i].shownValue, clashes[i].name);
        EXPECT_EQ(TIniFile(clashes[i].project).ReadString(ProjectSection, NameKey, ""), "Fresh " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameClashTest,
    testing::Values(
        TNameCase {"None", {{"x.prj", "Daily"}}, {{"a.prj", "Weekly"}}, {}},
        TNameCase {"AddedAgainstListed", {{"x.prj", "Daily"}}, {{"a.prj", "Daily"}}, {"Daily: a.prj / x.prj"}},
        TNameCase {"AddedAgainstEachOther", {}, {{"a.prj", "表"}, {"b.prj", "表"}}, {"表: b.prj / a.prj"}},
        TNameCase {"LetterCaseCounts", {{"x.prj", "Daily"}}, {{"a.prj", "daily"}}, {}},
        // The re-save of the list asks about the first of the two.
        TNameCase {"ListedAgainstEachOther",
                   {{"x.prj", "Daily"}, {"y.prj", "Daily"}},
                   {{"a.prj", "Other"}},
                   {"Daily: x.prj / y.prj [own]"}},
        // A copy onto a listed project is re-saved in its entry's place:
        // a project of the list before it is asked about, one after it is not.
        TNameCase {"CopiedOntoAnEntryAfterOneOfItsName",
                   {{"x.prj", "Daily"}, {"a.prj", "Other"}},
                   {{"a.prj", "Daily"}},
                   {"Daily: x.prj / a.prj [own]"}},
        TNameCase {"CopiedOntoAnEntryBeforeOneOfItsName",
                   {{"a.prj", "Other"}, {"x.prj", "Daily"}},
                   {{"a.prj", "Daily"}},
                   {"Daily: a.prj / x.prj"}},
        // A copy onto a listed project takes its entry: no clash with itself.
        TNameCase {"AddedOverItsOwnEntry", {{"a.prj", "Daily"}}, {{"a.prj", "Daily"}}, {}},
        TNameCase {"AddedAgainstAMissingProject", {{"gone.prj", nullptr}}, {{"a.prj", "Not Found"}},
                   {"Not Found: a.prj / Not Found"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
