// pelmor-migrate-cli as an administrator runs it over many users, as root
// and unattended: each user's work as that user, users chosen and failures
// passed by, a stop by a signal and a run again, and a report that says
// what each user and each file came to.

#include "CliTestSupport.h"

#include "host/HostStatus.h"
#include "platform/AnsiString.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <random>

#ifndef SIGHUP
// Windows has no hang-up signal; the cases with signals skip there.
#define SIGHUP 1
#endif

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Fixture for running the tool over user folders made for the test. Each test sets up folders and
// a project list, runs the tool as a child process, then compares its exit status, standard error,
// JSON report and the files left behind. The helpers here look things up in that report or make
// one user's check fail, and the parameterized suites below derive from this class to share them.
class FleetTest : public testing::Test, public TCliFixture {
protected:
    // Returns the first message with the code, for the given user or, when user is empty, for
    // anyone; null when there is none. The pointer leads into report, so report must outlive it.
    static const json* Message(const json& report, const std::string& code, const std::string& user = "")
    {
        for (const json& m : report["messages"])
            if (m["code"] == code && (user.empty() || m["user"] == user))
                return &m;
        return nullptr;
    }

    // A map, so that a comparison does not depend on the order of users in the report.
    static std::map<std::string, std::string> Results(const json& report)
    {
        std::map<std::string, std::string> results;
        for (const json& u : report["users"])
            results[u["user"]] = u["result"];
        return results;
    }

    // Makes bob's check fail: his list may not be written.
    void BobsListReadOnly() const
    {
        // The file has to exist before its mode can be changed, so an empty list is written first.
        Put(UserTarget("bob") + "_pelmor.prj", "[Lists]\r\n");
        ::chmod(Host(UserTarget("bob") + "_pelmor.prj").c_str(), 0444);
    }
};

// ---------------------------------------------------------------------------
// Choosing users, and going on past one who fails.

struct TUsersCase {
    const char* name;
    friend void PrintTo(const TUsersCase& c, std::ostream* os) { *os << c.name; }
    // Extra options, put between the fixed ones and the list's path.
    std::vector<std::string> args;
    bool bobFails;
    int status;
    // The expected result by user; it also decides whose target folder must hold a copied project.
    std::map<std::string, std::string> results;
    bool trashed;   // with --delete
};

class UsersTest : public FleetTest, public testing::WithParamInterface<TUsersCase> {};

// The originals are shared by all the users, so they may go to the trash only when no chosen user
// still needs them. Every case passes --delete, which leaves the users' results to decide.
TEST_P(UsersTest, EachUserHasAResultAndOriginalsGoOnlyWhenEveryUserIsDone)
{
    const TUsersCase& c = GetParam();
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice", "bob", "carol"});
    if (c.bobFails)
        BobsListReadOnly();
    std::vector<std::string> args = {"--all-users", "--delete", "--json", reportFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(kOriginList);

    const TChildResult run = RunTool(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    const json report = Report();
    EXPECT_EQ(Results(report), c.results);
    // Only a user who is done may have the file; failed, skipped and not-started users must all be
    // without it.
    for (const auto& [user, result] : c.results)
        EXPECT_EQ(Exists(UserTarget(user) + "Daily.prj"), result == "done") << user;
    EXPECT_EQ(Trashed().size(), c.trashed ? OldFiles().size() : 0u);
    // A failed run must also account for each original it left in place, and give the unfinished
    // users as the reason.
    if (!c.trashed && c.status == 1) {
        EXPECT_EQ(report["kept"].size(), OldFiles().size());
        for (const json& kept : report["kept"])
            EXPECT_EQ(kept["code"], "users-not-done") << kept;
    }
}

// BOB selects the folder bob, so names match whatever their case. The last case has bob's list
// read-only as well, but leaving him out means it no longer counts: the run exits 0 and the
// originals are trashed.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsersTest,
    testing::Values(
        TUsersCase {"OnlyTheNamedUser", {"--user", "BOB"}, false, 0,
                    {{"alice", "skipped"}, {"bob", "done"}, {"carol", "skipped"}}, true},
        TUsersCase {"AllButTheExcluded", {"--exclude-user", "carol"}, false, 0,
                    {{"alice", "done"}, {"bob", "done"}, {"carol", "skipped"}}, true},
        TUsersCase {"AFailedCheckStopsEveryone", {}, true, 1,
                    {{"alice", "not-started"}, {"bob", "failed"}, {"carol", "not-started"}}, false},
        TUsersCase {"KeepGoingMigratesTheOthersButTrashesNothing", {"--keep-going"}, true, 1,
                    {{"alice", "done"}, {"bob", "failed"}, {"carol", "done"}}, false},
        TUsersCase {"TheFailingUserExcluded", {"--keep-going", "--exclude-user", "bob"}, true, 0,
                    {{"alice", "done"}, {"bob", "skipped"}, {"carol", "done"}}, true}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FleetTest, AUserNotThereIsBadUsageAndChangesNothing)
{
    MakeUsers({"alice"});
    const auto before = Snapshot();
    const TChildResult run = RunTool({"--all-users", "--user", "dave", "--json", reportFile, kOriginList});
    // Status 2 stands for a wrong call, unlike the 1 of a run whose check or migration failed. A
    // report is written even so.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--user dave: no user folder of that name"), std::string::npos) << run.err;
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
    const json report = Report();
    EXPECT_NE(Message(report, "no-such-user"), nullptr);
}

// A user folder named in UTF-8 beyond Shift-JIS: shown as it is, failed
// (Pelmor could name no file in it) unless left out.
TEST_F(FleetTest, AUserFolderWithoutAShiftJisNameIsShownAsItIs)
{
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice", "Zoë"});
    // With --keep-going alice is still migrated, so the report shows one user done beside one
    // failed.
    const TChildResult failed = RunTool({"--all-users", "--keep-going", "--json", reportFile, kOriginList});
    EXPECT_EQ(failed.status, 1);
    EXPECT_NE(failed.err.find("Zoë: the name of the user folder \"Zoë\""), std::string::npos) << failed.err;
    const json report = Report();
    EXPECT_EQ(Results(report), (std::map<std::string, std::string> {{"alice", "done"}, {"Zoë", "failed"}}));
    EXPECT_NE(Message(report, "user-not-workable", "Zoë"), nullptr);

    // The option gives the name with a small z, so matching ignores case here too. With that user
    // left out, the run succeeds without --keep-going.
    const TChildResult left = RunTool({"--all-users", "--exclude-user", "zoë", "--json", reportFile, kOriginList});
    EXPECT_EQ(left.status, 0) << left.err;
    EXPECT_EQ(Results(Report())["Zoë"], "skipped");
}

// ---------------------------------------------------------------------------
// A run again after everything was copied: nothing is copied twice.

TEST_F(FleetTest, ARunAgainFindsEveryFileIdenticalAndCopiesNothing)
{
    const std::string target = "C:\\New\\";
    // No --delete here: the second run needs the originals in place to compare with the copies.
    ASSERT_EQ(RunTool({"--target", Tool(target), Tool(kOriginList)}).status, 0);
    // Looks the file up afresh at each call. A second copy would have the same content, so the
    // test compares the file's identity, which a replacing copy would change.
    const auto identity = [&] { return hostfile::StatusOf(hostfile::THostPath(Host(target + "Daily.upd")))->identity; };
    const hostfile::TFileIdentity before = identity();

    const TChildResult again = RunTool({"--target", Tool(target), "--json", reportFile, Tool(kOriginList)});

    EXPECT_EQ(again.status, 0) << again.err;
    const json report = Report();
    EXPECT_EQ(report["result"], "done");
    EXPECT_EQ(report["totals"]["identical"], OldFiles().size());
    EXPECT_EQ(report["totals"]["copied"], 0);
    EXPECT_EQ(report["totals"]["bytes"], 0);
    for (const json& row : report["users"][0]["rows"]) {
        // A project whose files were all identical still counts as registered.
        EXPECT_EQ(row["registered"], true);
        for (const json& file : row["files"])
            EXPECT_EQ(file["status"], "identical") << file;
    }
    EXPECT_TRUE(identity().SameFile(before)) << "not copied again";
    // The list still has three entries: registering again added no duplicates.
    EXPECT_EQ(ListedProjects(target).size(), 3u);
}

// ---------------------------------------------------------------------------
// A stop by a signal: after the file being copied, no trash, the report
// written whole, 128 and the signal's number; a run again finishes the job.

struct TSignalCase {
    const char* name;
    friend void PrintTo(const TSignalCase& c, std::ostream* os) { *os << c.name; }
    int signal;
    // 128 plus the signal's number: SIGINT is 2, giving 130; SIGTERM is 15, giving 143; SIGHUP is
    // 1, giving 129.
    int status;
    const char* reported;
};

class SignalTest : public FleetTest, public testing::WithParamInterface<TSignalCase> {};

// Runs the same command twice, first stopped by the signal and then left alone, and checks that
// the two together do the whole job once.
TEST_P(SignalTest, StopsBetweenFilesAndARunAgainFinishes)
{
    const TSignalCase& c = GetParam();
    SKIP_ON_WINDOWS("signals are POSIX's: the console's stop requests are tested on their own (windows.StopRequestCtrlC)");
    // Enough files that the copy is still under way when the signal comes.
    std::string list = "[Lists]\r\n";
    // Each project is a single file, so file counts and project counts are both 400. The paths
    // come to about 13,000 bytes, which keeps the list within the 16,384-byte key buffer; a longer
    // one would end as partial.
    for (int i = 0; i < 400; ++i) {
        const std::string name = "p" + std::to_string(i);
        Put(kOld + name + ".prj", "[Project]\r\nName=" + name + "\r\n");
        list += Ansi(kOld + name + ".prj") + "=1\r\n";
    }
    Put(kOriginList, list);
    // An older report lies at the same path. The checks below would read its text if the
    // interrupted run failed to replace it.
    Put("C:\\report-folder\\r.json", "{\"result\": \"an earlier report\"}");
    const std::string report = Host("C:\\report-folder\\r.json");
    const std::string target = "C:\\New\\";
    const std::vector<std::string> args = {"--target", target, "--delete", "--json", report, kOriginList};
    TChildRun run = ToolRun(args);
    // The text belongs to the progress line of the third file, so some copying is done by then and
    // most is still to come.
    run.signalAfter = std::make_pair(c.signal, std::string("copy 3/400"));

    const TChildResult stopped = RunChild(run);

    // The tool writes a line per file, so a failure shows just the last 2,000 characters.
    EXPECT_EQ(stopped.status, c.status) << stopped.err.substr(stopped.err.size() > 2000 ? stopped.err.size() - 2000 : 0);
    const json first = json::parse(ReadHostFile(report));
    EXPECT_EQ(first["result"], "interrupted");
    EXPECT_EQ(first["signal"], c.reported);
    EXPECT_EQ(first["users"][0]["result"], "interrupted");
    // Bounds, not an exact count: how many files are finished when the signal takes effect varies
    // from run to run.
    EXPECT_GT(first["totals"]["copied"], 0);
    EXPECT_LT(first["totals"]["copied"], 400);
    EXPECT_TRUE(Trashed().empty()) << "the trash is never started after a signal";
    // All 400 originals are reported as kept, those already copied included.
    EXPECT_EQ(first["kept"].size(), 400u);
    EXPECT_FALSE(Exists(target + "_pelmor.prj")) << "nothing registered";

    const TChildResult again = RunTool(args);

    EXPECT_EQ(again.status, 0) << again.err.substr(again.err.size() > 2000 ? again.err.size() - 2000 : 0);
    const json second = json::parse(ReadHostFile(report));
    EXPECT_EQ(second["result"], "done");
    // What the first run copied is recognized and not copied again: if it managed 5 files, this
    // run finds 5 identical and copies 395.
    EXPECT_EQ(second["totals"]["identical"], first["totals"]["copied"]);
    EXPECT_EQ(second["totals"]["migrated"], 400);
    EXPECT_EQ(ListedProjects(target).size(), 400u);
    EXPECT_EQ(Trashed().size(), 400u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SignalTest,
                         testing::Values(TSignalCase {"Interrupt", SIGINT, 130, "SIGINT"},
                                         TSignalCase {"Terminate", SIGTERM, 143, "SIGTERM"},
                                         TSignalCase {"HangUp", SIGHUP, 129, "SIGHUP"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// The report.

// A list whose keys do not fit Pelmor's 16,384-byte key buffer: what was
// read is migrated, and the run says it is partial.
TEST_F(FleetTest, AListLongerThanTheKeyBufferIsPartial)
{
    std::string list = "[Lists]\r\n";
    // The long folder name brings each path to nearly 80 bytes, so 500 of them need about 40,000
    // bytes and only some 200 fit the buffer.
    const std::string folder = kOld + std::string(40, 'x') + "\\";
    for (int i = 0; i < 500; ++i) {
        const std::string name = "project" + std::to_string(i) + ".prj";
        Put(folder + name, "[Project]\r\nName=" + name + "\r\n");
        list += Ansi(Tool(folder + name)) + "=1\r\n";
    }
    Put(kOriginList, list);

    const TChildResult run = RunTool({"--target", Tool("C:\\N\\"), "--json", reportFile, Tool(kOriginList)});

    EXPECT_EQ(run.status, 1) << run.err;
    const json report = Report();
    EXPECT_EQ(report["result"], "partial");
    EXPECT_EQ(report["projects"]["named"], 500);
    // The exact number depends on path lengths, so the test only bounds it, and then requires that
    // exactly this many were migrated.
    const std::size_t read = report["projects"]["read"];
    EXPECT_LT(read, 500u);
    EXPECT_GT(read, 100u);
    EXPECT_EQ(report["totals"]["migrated"], read);
    // The user's own work is complete for what was read; the shortfall shows in the run's result
    // and exit status.
    EXPECT_EQ(report["users"][0]["result"], "done");
    EXPECT_NE(Message(report, "partial"), nullptr);
    EXPECT_NE(Message(report, "unread-projects"), nullptr);
}

// A refusal of the migration itself: its Japanese text, with an English
// line beside it, and the user it concerns.
TEST_F(FleetTest, MessagesNameTheirUserAndGiveEnglishBesideJapanese)
{
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice"});
    for (const TOldFile& file : OldFiles())
        std::remove(Host(kOld + file.name).c_str());

    // The originals have been removed, so the list names projects of which no file is left to
    // copy.
    const TChildResult run = RunTool({"--all-users", "--json", reportFile, kOriginList});

    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("pelmor-migrate-cli: alice: 移行の完了: 移行するデータがありませんでした"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("pelmor-migrate-cli: alice: (there is no file to copy)"), std::string::npos) << run.err;
    const json report = Report();
    const json* message = Message(report, "nothing-to-migrate", "alice");
    // Stops the test here when the message is missing, before the pointer is used.
    ASSERT_NE(message, nullptr);
    EXPECT_EQ((*message)["severity"], "error");
    EXPECT_EQ((*message)["english"], "there is no file to copy");
}

// ---------------------------------------------------------------------------
// Output for people and for logs.

struct TOutputCase {
    const char* name;
    friend void PrintTo(const TOutputCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> args;
    std::vector<std::string> shown;
    // Texts that must not occur anywhere in standard error; the shown ones must each occur
    // somewhere.
    std::vector<std::string> notShown;
};

class OutputTest : public FleetTest, public testing::WithParamInterface<TOutputCase> {};

TEST_P(OutputTest, TellsAsMuchAsAsked)
{
    const TOutputCase& c = GetParam();
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice"});
    const std::string log = prefix.Root() + "/run.log";
    std::vector<std::string> args = {"--all-users", "--log", log};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(kOriginList);

    const TChildResult run = RunTool(args);

    EXPECT_EQ(run.status, 0) << run.err;
    for (const std::string& text : c.shown)
        EXPECT_NE(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    for (const std::string& text : c.notShown)
        EXPECT_EQ(run.err.find(text), std::string::npos) << text << "\n" << run.err;
    // The log has every step, each with its time, whatever is shown.
    const std::string logged = ReadHostFile(log);
    // The same steps are looked for in each case, --quiet included, because the level governs only
    // standard error.
    for (const char* step : {"alice: copy 7/7 C:\\Program Files\\Pelmor\\Photos.tat", "alice: copied C:\\",
                             "alice: registering 3 projects", "alice: log C:\\users\\alice"})
        EXPECT_NE(logged.find(step), std::string::npos) << step << "\n" << logged;
    std::istringstream lines(logged);
    // The positions are those of a time such as YYYY-MM-DDThh:mm:ss followed by a fraction: a dash
    // at 4, T at 10, a point at 19. The length is tested first, so a short line fails the check
    // instead of being indexed past its end.
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.size() > 24 && line[4] == '-' && line[10] == 'T' && line[19] == '.') << line;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputTest,
    testing::Values(TOutputCase {"Normal", {}, {"alice: copy 1/7", "alice: registering", "user   result", "total  done"},
                                 {"alice: copied C:\\"}},
                    TOutputCase {"Quiet", {"--quiet"}, {}, {"alice", "total"}},
                    TOutputCase {"Verbose", {"--verbose"}, {"alice: copied C:\\Program Files\\Pelmor\\Daily.prj -> ",
                                                            "alice: log C:\\", "total  done"}, {}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(FleetTest, AMissingPrefixNamesThePrefixLookedFor)
{
    SKIP_ON_WINDOWS("WINEPREFIX is the POSIX tool's: on Windows the drives are the system's own");
    TChildRun run = ToolRun({"--all-users", kOriginList});
    // Overrides the variable for this child alone; the test process and later runs keep theirs.
    run.env["WINEPREFIX"] = prefix.Root() + "/nowhere";
    const TChildResult result = RunChild(run);
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("no Wine prefix at " + prefix.Root() + "/nowhere (WINEPREFIX)"), std::string::npos)
        << result.err;
}

// ---------------------------------------------------------------------------
// Each user's work as that user.

// A throwaway system account, removed however the test ends.
class TThrowawayAccount {
public:
    // The random number makes a clash of names unlikely. If useradd fails, for a name in use or
    // any other cause, ok_ stays false and the test stops at its first assertion.
    TThrowawayAccount()
    {
        std::random_device random;
        name_ = "pelmor-t" + std::to_string(random() % 1000000);
        ok_ = std::system(("useradd --system --no-create-home " + name_ + " >/dev/null 2>&1").c_str()) == 0;
    }
    ~TThrowawayAccount()
    {
        // Removes only an account this object created, never one that already had the name.
        if (ok_)
            (void)!std::system(("userdel " + name_ + " >/dev/null 2>&1").c_str());
    }
    // A copy would delete the account a second time, or while the first object still relies on it.
    TThrowawayAccount(const TThrowawayAccount&) = delete;
    TThrowawayAccount& operator=(const TThrowawayAccount&) = delete;

    bool Ok() const { return ok_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    bool ok_ = false;
};

struct TIdentityCase {
    const char* name;
    friend void PrintTo(const TIdentityCase& c, std::ostream* os) { *os << c.name; }
    // What is arranged beyond the user's folder: nothing, a link in place of the list, an original
    // readable by root alone, or an owner id without an account.
    enum { Plain, LinkedList, RootOnlyOrigin, NoAccount } setUp;
    int status;
    const char* check;
};

class IdentityTest : public FleetTest, public testing::WithParamInterface<TIdentityCase> {};

TEST_P(IdentityTest, TheWorkIsTheOwnersAndOnlyTheTrashIsTheCallers)
{
    SKIP_ON_WINDOWS("the Win32 tool does every user's work itself: there is no account to switch to");
#ifndef _WIN32
    // Both giving files to another user and switching to that user need root.
    if (::geteuid() != 0)
        GTEST_SKIP() << "switching accounts needs root";
    const TIdentityCase& c = GetParam();
    TThrowawayAccount account;
    ASSERT_TRUE(account.Ok());
    struct passwd;
    // The process id varies the number: 1234 gives 4000000000 - 234 = 3999999766. Except in the
    // NoAccount case, the throwaway account's id replaces it below.
    uid_t uid = 4000000000u - static_cast<uid_t>(::getpid() % 1000);   // nobody's
    if (c.setUp != TIdentityCase::NoAccount) {
        const std::string id = "id -u " + account.Name();
        FILE* pipe = ::popen(id.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        ASSERT_EQ(std::fscanf(pipe, "%u", &uid), 1);
        ::pclose(pipe);
    }
    MakeUsers({"u"});
    ::chmod(prefix.Root().c_str(), 0755);
    const std::string userFolder = Host("C:\\users\\u");
    // The iterator yields what is inside the folder but not the folder itself, which is why that
    // gets its own call afterwards.
    for (const auto& entry : fs::recursive_directory_iterator(userFolder))
        ASSERT_EQ(::lchown(entry.path().c_str(), uid, uid), 0);
    ASSERT_EQ(::lchown(userFolder.c_str(), uid, uid), 0);
    // A file of the system the owner may not change.
    const std::string system = prefix.Root() + "/system-file";
    WriteHostFile(system, "root's own\n");
    if (c.setUp == TIdentityCase::LinkedList) {
        MakeHostDirs(Host(UserTarget("u")));
        // The link is made after the change of owner above, so it needs its own. lchown changes
        // the link and not what it points to; the system file stays root's.
        fs::create_symlink(system, Host(UserTarget("u") + "_pelmor.prj"));
        ::lchown(Host(UserTarget("u")).c_str(), uid, uid);
        ::lchown(Host(UserTarget("u") + "_pelmor.prj").c_str(), uid, uid);
    }
    // Root could still read this file, so the expected refusal shows that the check reads as the
    // owner.
    if (c.setUp == TIdentityCase::RootOnlyOrigin)
        ::chmod(Host(kOld + "Daily.upd").c_str(), 0600);

    const TChildResult run = RunTool({"--all-users", "--delete", "--json", reportFile, kOriginList});

    EXPECT_EQ(run.status, c.status) << run.err;
    // Holds in every case, but matters most for the link: a list written through it would change
    // this file.
    EXPECT_EQ(ReadHostFile(system), "root's own\n");
    const json report = Report();
    const json& user = report["users"][0];
    EXPECT_EQ(user["uid"], uid);
    EXPECT_EQ(user["check"]["code"], c.check) << user["check"];
    // A refused user must have got no copy, and no original may have moved; the ownership checks
    // below apply only to finished work.
    if (c.status != 0) {
        EXPECT_FALSE(Exists(UserTarget("u") + "Daily.prj"));
        EXPECT_TRUE(Trashed().empty());
        return;
    }
    // Every file and folder the work made is the owner's; the trash, in
    // the caller's home, the caller's.
    for (const auto& entry : fs::recursive_directory_iterator(Host("C:\\users\\u\\AppData\\Roaming\\Pelmor"))) {
        // lstat describes an entry itself, so a link would be judged by its own owner.
        struct stat st {};
        ::lstat(entry.path().c_str(), &st);
        EXPECT_EQ(st.st_uid, uid) << entry.path();
    }
    struct stat trash {};
    ASSERT_EQ(::stat((home + "/.local/share/Trash/files").c_str(), &trash), 0);
    // The caller is root, as tested at the start, so the trash folder must belong to id 0.
    EXPECT_EQ(trash.st_uid, 0u);
    EXPECT_EQ(Trashed().size(), OldFiles().size());
#endif
}

// The last case succeeds: the work needs just the owner's numeric id, not an account behind it.
INSTANTIATE_TEST_SUITE_P(
    Cases, IdentityTest,
    testing::Values(TIdentityCase {"OwnersFiles", TIdentityCase::Plain, 0, "ok"},
                    TIdentityCase {"ALinkPlantedAtTheList", TIdentityCase::LinkedList, 1, "target-not-writable"},
                    TIdentityCase {"AnOriginOnlyRootMayRead", TIdentityCase::RootOnlyOrigin, 1, "origin-unreadable"},
                    TIdentityCase {"AnOwnerWithoutAnAccount", TIdentityCase::NoAccount, 0, "ok"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
