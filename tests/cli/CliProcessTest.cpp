// pelmor-migrate-cli run as a process on throwaway prefixes, the way an
// administrator's script runs it.

#include "CliTestSupport.h"

#include "platform/AnsiString.h"
#include "platform/IniFile.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <ostream>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Ties the fixture's helpers (Put, Read, Tool, RunTool, Report and the like) to a GoogleTest class
// and adds the checks that several suites share. GoogleTest builds a new object for each test, so
// no test may count on what another left behind. Tests name files by their path on the prefix's
// drive C: and pass it through Tool() wherever the tool reads or prints it.
class CliTest : public testing::Test, public TCliFixture {
protected:
    // Every old file is at the target folder, byte for byte (but for those
    // given in changed, which hold these bytes), registered in its list in
    // the old list's order, and named in its log.
    void ExpectMigrated(const std::string& target, std::vector<std::string> listedBefore = {},
                        const std::map<std::string, std::string>& changed = {}) const
    {
        // The map is keyed by bare file name, not by path, so a key such as "Daily.prj" works for
        // whichever target is checked.
        for (const TOldFile& file : OldFiles()) {
            const auto it = changed.find(file.name);
            EXPECT_EQ(Read(target + file.name), it == changed.end() ? file.bytes : it->second) << target + file.name;
        }
        // The migrated projects are expected after whatever the list held before. With x.prj and
        // y.prj listed already, the expected order is x, y, Daily, 経理データ, Photos.
        for (const char* name : {"Daily.prj", "経理データ.prj", "Photos.prj"})
            listedBefore.push_back(target + name);
        // The argument is a copy, so it can be extended and rewritten here. Callers hand in prefix
        // paths; the conversion runs after the append so that old and new entries alike take the
        // form the tool writes.
        for (std::string& listed : listedBefore)
            listed = Tool(listed);
        EXPECT_EQ(ListedProjects(target), listedBefore);
        const std::string log = Read(target + "tarvex.txt");
        // Each copy takes two lines in the log, the source and then " -> " with the destination,
        // both ending in CRLF. The text goes through Ansi() because the log is compared as raw
        // bytes, and the Japanese names would not match in UTF-8.
        for (const TOldFile& file : OldFiles())
            EXPECT_NE(log.find(Ansi(Tool(kOld + file.name) + "\r\n -> " + Tool(target + file.name) + "\r\n")),
                      std::string::npos)
                << file.name << " is not in the log";
    }

    // Both halves are needed: a file put into the trash as well as left where it was would pass
    // the comparison of bytes, and only the check for an empty trash would show it.
    void ExpectOriginalsInPlace() const
    {
        for (const TOldFile& file : OldFiles())
            EXPECT_EQ(Read(kOld + file.name), file.bytes) << file.name;
        EXPECT_TRUE(Trashed().empty());
    }

    // Looks for a substring in the "text" of each message, so a caller can give just the telling
    // part of a sentence. An empty array gives false.
    static bool Mentions(const json& messages, const std::string& text)
    {
        return std::any_of(messages.begin(), messages.end(), [&](const json& m) {
            return m["text"].get<std::string>().find(text) != std::string::npos;
        });
    }
};

// ---------------------------------------------------------------------------
// One user: the default target of the wizard's second page, or --target.

struct TOneUserCase {
    // Also becomes the last part of the test's name through the lambda at the instantiation, so it
    // must be unique within the suite and made of letters, digits or underscores.
    const char* name;
    // GoogleTest finds this friend by argument-dependent lookup and prints the case by its name;
    // without it a failure would show the struct as a dump of bytes.
    friend void PrintTo(const TOneUserCase& c, std::ostream* os) { *os << c.name; }
    std::string target;   // given with --target; empty: the user's default
};

// WithParamInterface is added by itself because CliTest is already a testing::Test; TestWithParam
// would bring in that base a second time.
class OneUserTest : public CliTest, public testing::WithParamInterface<TOneUserCase> {};

TEST_P(OneUserTest, CopiesRegistersLogsAndReportsEveryField)
{
    const TOneUserCase& c = GetParam();
    if (c.target.empty())
        SKIP_ON_WINDOWS("the default target is the system's own application-data folder, not one a test makes");
    // The system gives the name in the ANSI code page, whereas the report and the paths in these
    // tests are UTF-8.
    const std::string user = AnsiToUtf8Lenient(winpath::CurrentUserName());
    const std::string target = c.target.empty() ? UserTarget(user) : c.target;
    // The report must repeat the target as it was given, so target stays untouched, and folder is
    // the form to which file names can be appended. "C:\Data\新しい" gains a backslash here; a target
    // that already ends in one is kept as it is.
    const std::string folder = target.back() == '\\' ? target : target + "\\";
    std::vector<std::string> args;
    if (!c.target.empty())
        args = {"--target", Tool(c.target)};
    args.insert(args.end(), {"--json", reportFile, Tool(kOriginList)});

    const TChildResult run = RunTool(args);

    // An ASSERT, because after a failed run the checks below would only add noise about files and
    // fields that are not there.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    ExpectMigrated(folder);
    ExpectOriginalsInPlace();

    const json report = Report();
    EXPECT_EQ(report["result"], "done");
    EXPECT_EQ(report["origin"], Tool(kOriginList));
    EXPECT_EQ(report["deleted"], json::array());
    EXPECT_EQ(report["messages"], json::array());
    // The size is asserted before the element is taken: indexing a const json array beyond its end
    // is undefined, not an error that the test could report. The same holds for the rows below.
    ASSERT_EQ(report["users"].size(), 1u);
    const json& u = report["users"][0];
    EXPECT_EQ(u["user"], user);
    EXPECT_EQ(u["target"], Tool(target));
    EXPECT_EQ(u["log"], Tool(folder + "tarvex.txt"));
    ASSERT_EQ(u["rows"].size(), 3u);
    // One list per project, the project file first and its companions after it. JSON arrays
    // compare in order, so both the projects and the files within each must stand here in the
    // order the tool reports them.
    const std::vector<std::vector<std::string>> files = {
        {"Daily.prj", "Daily.upd", "Daily.log"}, {"経理データ.prj", "経理データ.tbl"}, {"Photos.prj", "Photos.tat"}};
    for (std::size_t i = 0; i < files.size(); ++i) {
        const json& row = u["rows"][i];
        EXPECT_EQ(row["origin"], Tool(kOld + files[i][0]));
        EXPECT_EQ(row["target"], Tool(folder + files[i][0]));
        EXPECT_EQ(row["registered"], true);
        // The whole array is built and compared at once, so a missing, extra or additional field
        // fails the test as surely as a wrong value. The order of keys within an object does not
        // matter.
        json expected = json::array();
        for (const std::string& name : files[i]) {
            // The result is dereferenced directly, so each name in the table above must also be
            // one of OldFiles().
            const auto bytes = std::find_if(OldFiles().begin(), OldFiles().end(),
                                            [&](const TOldFile& f) { return f.name == name; })->bytes.size();
            expected.push_back({{"from", Tool(kOld + name)},
                                {"to", Tool(folder + name)},
                                {"status", "copied"},
                                {"bytes", bytes},
                                {"reason", nullptr}});
        }
        EXPECT_EQ(row["files"], expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, OneUserTest,
                         testing::Values(TOneUserCase {"DefaultTarget", ""},
                                         TOneUserCase {"GivenTarget", "C:\\Data\\新しい"}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// Every user at once.

TEST_F(CliTest, AllUsersGetTheirOwnCopiesAndTheOriginalsGoToTheTrashOnce)
{
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    // The names are given out of order on purpose: the report must list alice, bob and carol
    // sorted. Public has a profile too but must be passed over.
    MakeUsers({"carol", "alice", "bob", "Public"});
    MakeHostDirs(Host("C:\\users\\nobody\\Desktop"));   // no AppData: not a user to migrate

    const TChildResult run = RunTool({"--all-users", "--delete", "--json", reportFile, kOriginList});

    ASSERT_EQ(run.status, 0) << run.err;
    const json report = Report();
    EXPECT_EQ(report["result"], "done");
    std::vector<std::string> users;
    for (const json& u : report["users"])
        users.push_back(u["user"]);
    EXPECT_EQ(users, (std::vector<std::string> {"alice", "bob", "carol"}));
    // The originals are removed only once, yet each user's log must carry the sentence saying that
    // the files were deleted.
    for (const std::string& user : users) {
        ExpectMigrated(UserTarget(user));
        EXPECT_NE(Read(UserTarget(user) + "tarvex.txt").find(Ansi("以下のファイルを削除しました。")), std::string::npos);
    }
    EXPECT_FALSE(Exists("C:\\users\\Public\\AppData\\Roaming\\Pelmor"));
    EXPECT_FALSE(Exists("C:\\users\\nobody\\AppData"));

    // Two expectations are gathered in one pass: bare names, sorted below to match the trash
    // listing, and full paths, left in the order of OldFiles() as the report gives them.
    std::vector<std::string> oldNames;
    json deleted = json::array();
    for (const TOldFile& file : OldFiles()) {
        oldNames.push_back(file.name);
        deleted.push_back(kOld + file.name);
        EXPECT_FALSE(Exists(kOld + file.name)) << file.name;
    }
    std::sort(oldNames.begin(), oldNames.end());
    // With three users, a deletion done per user could reach the same original three times.
    // Comparing the complete listing shows a second entry as well as a missing one.
    EXPECT_EQ(Trashed(), oldNames) << "each original once";
    EXPECT_EQ(report["deleted"], deleted);
    EXPECT_TRUE(Exists(kOriginList)) << "the old list is not one of the files to delete";
}

// ---------------------------------------------------------------------------
// A dry run changes nothing, whatever else is asked.

struct TDryRunCase {
    const char* name;
    friend void PrintTo(const TDryRunCase& c, std::ostream* os) { *os << c.name; }
    // Added after the fixed options and before the origin list.
    std::vector<std::string> args;
    // Must agree with args: true when they hold "--json -". It decides on which stream the plan is
    // looked for.
    bool jsonOnStandardOutput;
};

class DryRunTest : public CliTest, public testing::WithParamInterface<TDryRunCase> {};

TEST_P(DryRunTest, LeavesEveryFileByteIdenticalAndPrintsThePlan)
{
    const TDryRunCase& c = GetParam();
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice", "bob"});
    // Gives --replace always something it would really overwrite, so that a dry run which ignored
    // its own flag would show up in the snapshot.
    Put(UserTarget("bob") + "Daily.log", "left over");
    // Taken once the users and the leftover file are in place, so any difference found later was
    // made by the tool.
    const auto before = Snapshot();
    std::vector<std::string> args = {"--dry-run", "--all-users", "--delete", "--replace", "always"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(kOriginList);

    const TChildResult run = RunTool(args);

    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
    // The line chosen is a companion file of the second project for the second user, so a plan
    // that stopped at the first user or listed only project files would not contain it.
    const std::string planLine = "copy " + kOld + "経理データ.tbl -> " + UserTarget("bob") + "経理データ.tbl";
    // When the report takes standard output, the plan has to move to standard error: json::parse
    // below throws if anything but the one document is on that stream.
    const std::string& plan = c.jsonOnStandardOutput ? run.err : run.out;
    EXPECT_NE(plan.find(planLine), std::string::npos) << plan;
    if (c.jsonOnStandardOutput) {
        const json report = json::parse(run.out);
        EXPECT_EQ(report["result"], "dry-run");
        ASSERT_EQ(report["users"].size(), 2u);
        for (const json& u : report["users"]) {
            // No log is written in a dry run, so the field is null and not the path a real run
            // would use. The rows are still listed, but none counts as registered.
            EXPECT_EQ(u["log"], nullptr);
            EXPECT_EQ(u["rows"].size(), 3u);
            for (const json& row : u["rows"])
                EXPECT_EQ(row["registered"], false);
        }
        EXPECT_EQ(report["deleted"], json::array());
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, DryRunTest,
                         testing::Values(TDryRunCase {"PlanOnStandardOutput", {}, false},
                                         TDryRunCase {"ReportOnStandardOutput", {"--json", "-"}, true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// A file already at a target, left by an earlier run.

struct TReplaceCase {
    const char* name;
    friend void PrintTo(const TReplaceCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> args;
    // Also selects which half of the test applies: 0 for a replacement, anything else for a
    // refusal.
    int status;
};

class ReplaceTest : public CliTest, public testing::WithParamInterface<TReplaceCase> {};

TEST_P(ReplaceTest, NeverFailsBeforeAnyUserIsTouchedAlwaysReplaces)
{
    const TReplaceCase& c = GetParam();
    SKIP_ON_WINDOWS("--all-users migrates the system's own profiles, not folders a test makes");
    MakeUsers({"alice", "bob", "carol"});
    // The leftover belongs to the last user in the order of the report. A tool that checked and
    // copied user by user would already have served alice and bob before it met this file.
    const std::string leftover = UserTarget("carol") + "Daily.log";
    Put(leftover, "left over");
    std::vector<std::string> args = {"--all-users", "--delete", "--json", reportFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(kOriginList);

    const TChildResult run = RunTool(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    const json report = Report();
    if (c.status == 0) {
        EXPECT_EQ(report["result"], "done");
        EXPECT_EQ(Read(leftover), "log of Daily\r\n");
        // The code is compared first, so "user" is read only from a message that is a will-replace
        // one.
        EXPECT_TRUE(std::any_of(report["messages"].begin(), report["messages"].end(), [](const json& m) {
            return m["code"] == "will-replace" && m["user"] == "carol" &&
                   m["text"] == "1 file already at the target will be replaced (--replace always)";
        })) << report["messages"];
        return;
    }
    EXPECT_EQ(report["result"], "failed");
    // The path of the file in the way must reach both readers: the script that parses the report
    // and the person who sees standard error.
    EXPECT_TRUE(Mentions(report["messages"], leftover)) << report["messages"];
    EXPECT_NE(run.err.find(leftover), std::string::npos);
    EXPECT_EQ(Read(leftover), "left over");
    // Alice's target must not exist even as an empty folder. Carol's exists already because of the
    // leftover, so for her the absence of a project list is checked instead.
    EXPECT_FALSE(Exists(UserTarget("alice"))) << "nothing copied, for anyone";
    EXPECT_FALSE(Exists(UserTarget("carol") + "_pelmor.prj"));
    ExpectOriginalsInPlace();
    EXPECT_EQ(report["deleted"], json::array());
    for (const json& u : report["users"])
        EXPECT_EQ(u["log"], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReplaceTest,
                         testing::Values(TReplaceCase {"NeverByDefault", {}, 1},
                                         TReplaceCase {"Never", {"--replace", "never"}, 1},
                                         TReplaceCase {"Always", {"--replace", "always"}, 0}),
                         [](const auto& tested) { return std::string(tested.param.name); });

// The target folder is the old folder itself: every copy would be onto its
// own original, which no policy allows.
TEST_F(CliTest, ATargetFolderHoldingTheOriginalsFailsWithEveryPolicy)
{
    // The target is spelled in other letter case than the old folder, so comparing the paths as
    // plain text would miss that they are the same. Both policies run on one prefix, which works
    // because each round must leave the originals in place.
    for (const char* policy : {"never", "always"}) {
        const TChildResult run = RunTool({"--target", Tool("C:\\PROGRAM FILES\\pelmor"), "--replace", policy,
                                          "--delete", "--json", reportFile, Tool(kOriginList)});
        EXPECT_EQ(run.status, 1) << policy;
        EXPECT_TRUE(Mentions(Report()["messages"], "is its own origin")) << policy;
        ExpectOriginalsInPlace();
    }
}

// ---------------------------------------------------------------------------
// Project names that the registration would find borne twice are found by
// the check, before anything is copied. fail refuses them; rename lets the
// registration rename a migrated project, but never one of the user's own.

struct TClashCase {
    const char* name;
    friend void PrintTo(const TClashCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> args;
    bool ownProjectsClash;   // the list holds two "Daily"; otherwise one, and the migration adds another
    int status;
    // Read only when status is 0, so the refused cases leave it null.
    const char* migratedName;   // the name the migrated "Daily" bears in its copy after a run that went through
};

class NameClashTest : public CliTest, public testing::WithParamInterface<TClashCase> {};

TEST_P(NameClashTest, IsFoundBeforeAnyCopyAndNeverRenamesTheUsersOwn)
{
    const TClashCase& c = GetParam();
    const std::string target = "C:\\New\\";
    const auto project = [](const std::string& name) { return "[Project]\r\nName=" + Ansi(name) + "\r\n"; };
    // x.prj is "Daily" in every case. If y.prj is too, the user's own projects clash with each
    // other; if it is "Weekly", the clash arises only when the old "Daily" is added.
    Put(target + "x.prj", project("Daily"));
    Put(target + "y.prj", project(c.ownProjectsClash ? "Daily" : "Weekly"));
    // In the list the path is the key and 1 the value. The order x, y is the one handed to
    // ExpectMigrated later, and the same string serves to show that a refused run left the list
    // alone.
    const std::string list =
        "[Lists]\r\n" + Ansi(Tool(target + "x.prj")) + "=1\r\n" + Ansi(Tool(target + "y.prj")) + "=1\r\n";
    Put(target + "_pelmor.prj", list);
    std::vector<std::string> args = {"--target", Tool(target), "--delete", "--json", reportFile};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back(Tool(kOriginList));

    const TChildResult run = RunTool(args);

    EXPECT_EQ(run.status, c.status) << run.err;
    const json report = Report();
    // A reference into report, which outlives it. The check is reported per user, for a refused
    // run as well.
    const json& check = report["users"][0]["check"];
    // Checked before the outcomes part, since the names of the user's own projects must survive a
    // refusal and a rename alike.
    EXPECT_EQ(AnsiToUtf8Lenient(TIniFile(Ansi(target + "x.prj")).ReadString(ProjectSection, "Name", "")), "Daily");
    EXPECT_EQ(AnsiToUtf8Lenient(TIniFile(Ansi(target + "y.prj")).ReadString(ProjectSection, "Name", "")),
              c.ownProjectsClash ? "Daily" : "Weekly");
    if (c.status == 0) {
        EXPECT_EQ(check["code"], "ok");
        // The expected copy is the old Daily.prj with one line exchanged: "Name=Daily" becomes
        // "Name=Daily (2)" and every other byte stays. If the line were not found, replace would
        // throw instead of comparing the wrong text.
        std::string renamed = OldFiles()[0].bytes;
        const std::string name = "Name=Daily\r\n";
        renamed.replace(renamed.find(name), name.size(), "Name=" + std::string(c.migratedName) + "\r\n");
        ExpectMigrated(target, {target + "x.prj", target + "y.prj"}, {{"Daily.prj", renamed}});
        EXPECT_TRUE(Mentions(report["messages"], "\"Daily\" is renamed \"" + std::string(c.migratedName) + "\""))
            << report["messages"];
        // The copy is what gets renamed, so the file in the trash must still have the old bytes,
        // name line included.
        EXPECT_EQ(ReadHostFile(home + "/.local/share/Trash/files/Daily.prj"), OldFiles()[0].bytes)
            << "the original, in the trash, keeps its name";
        return;
    }
    EXPECT_EQ(check["code"], "name-clash");
    EXPECT_NE(check["message"].get<std::string>().find("\"Daily\""), std::string::npos) << check;
    EXPECT_NE(run.err.find("name clash"), std::string::npos) << run.err;
    EXPECT_EQ(report["result"], "failed");
    EXPECT_FALSE(Exists(target + "Daily.prj")) << "nothing copied";
    EXPECT_EQ(Read(target + "_pelmor.prj"), list);
    ExpectOriginalsInPlace();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NameClashTest,
    testing::Values(TClashCase {"AddedFailsByDefault", {}, false, 1, nullptr},
                    TClashCase {"AddedFails", {"--on-name-clash", "fail"}, false, 1, nullptr},
                    TClashCase {"AddedIsRenamedInItsCopy", {"--on-name-clash", "rename"}, false, 0, "Daily (2)"},
                    TClashCase {"OwnFails", {"--on-name-clash", "fail"}, true, 1, nullptr},
                    TClashCase {"OwnIsNeverRenamed", {"--on-name-clash", "rename"}, true, 1, nullptr}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// No trash to send the originals to: they stay, and the run says so.

TEST_F(CliTest, OriginalsThatCannotGoToTheTrashAreKeptNeverDeletedForGood)
{
    SKIP_ON_WINDOWS("the Recycle Bin is Wine's, which every suite shares: no test takes it away");
    // With a plain file called .local in the home folder, the folders .local/share/Trash cannot be
    // created below it, so the move to the trash has to fail.
    WriteHostFile(home + "/.local", "a file where the trash's folder would be");

    const TChildResult run = RunTool({"--target", "C:\\New", "--delete", "--json", reportFile, kOriginList});

    // The status is 1 although the copies, the registration and the log are all complete, as the
    // next checks show: a script must learn that the requested deletion did not happen.
    EXPECT_EQ(run.status, 1) << run.err;
    ExpectOriginalsInPlace();
    ExpectMigrated("C:\\New\\");
    const json report = Report();
    EXPECT_EQ(report["result"], "failed");
    EXPECT_EQ(report["deleted"], json::array());
    EXPECT_TRUE(Mentions(report["messages"], "kept, because it cannot go to the trash"));
    EXPECT_EQ(report["users"][0]["log"], "C:\\New\\tarvex.txt");
    // The log must not claim a deletion, so the sentence that a successful --delete adds has to be
    // absent.
    EXPECT_EQ(Read("C:\\New\\tarvex.txt").find(Ansi("以下のファイルを削除しました。")), std::string::npos);
}

// ---------------------------------------------------------------------------
// An origin list that cannot be read: exit 2, and nothing anywhere.

struct TUnreadableCase {
    const char* name;
    friend void PrintTo(const TUnreadableCase& c, std::ostream* os) { *os << c.name; }
    std::string origin;
    // What has to be prepared before the run. Anything but Nothing is made with POSIX calls and is
    // therefore skipped on Windows.
    enum { Nothing, Loop, NoPermission } setUp;
    // Looked for both on standard error and in the report's messages.
    std::string says;
};

class UnreadableOriginTest : public CliTest, public testing::WithParamInterface<TUnreadableCase> {};

TEST_P(UnreadableOriginTest, ExitsTwoAndChangesNothing)
{
    const TUnreadableCase& c = GetParam();
    if (c.setUp != TUnreadableCase::Nothing)
        SKIP_ON_WINDOWS("a link that loops and a file its owner may not read are made with POSIX's calls");
    // Stays empty unless the tool has to run under another user id.
    std::optional<uid_t> runAs;
#ifndef _WIN32
    // The link's target is relative and is its own name, so it points to itself and can never be
    // resolved. This works only while the case's origin is called loop.prj.
    if (c.setUp == TUnreadableCase::Loop)
        fs::create_symlink("loop.prj", Host(c.origin));
    if (c.setUp == TUnreadableCase::NoPermission) {
        ::chmod(Host(c.origin).c_str(), 0);
        // Root reads every file: the tool runs as an ordinary user instead.
        if (::geteuid() == 0) {
            runAs = 65534;
            ::chmod(prefix.Root().c_str(), 0777);   // where the report goes
        }
    }
#endif
    // Comes after the link and the changed rights are made, so that they are not taken for changes
    // by the tool.
    const auto before = Snapshot();

    const TChildResult run = RunTool({"--all-users", "--delete", "--json", reportFile, Tool(c.origin)}, runAs);

    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
    const json report = Report();
    EXPECT_EQ(report["result"], "failed");
    // An empty array, not one entry per user: the run ends before any user is considered, even
    // with --all-users.
    EXPECT_EQ(report["users"], json::array());
    EXPECT_TRUE(Mentions(report["messages"], c.says));
}

// The system's own error text is expected where opening the file fails; a folder and a path on an
// unknown drive have wording of the tool's own.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnreadableOriginTest,
    testing::Values(
        TUnreadableCase {"Missing", kOld + "_gone.prj", TUnreadableCase::Nothing, "No such file or directory"},
        TUnreadableCase {"AFolder", "C:\\Program Files\\Pelmor", TUnreadableCase::Nothing, "is not a file"},
        TUnreadableCase {"NoSuchDrive", "Q:\\_pelmor.prj", TUnreadableCase::Nothing, "names no file on any drive"},
        TUnreadableCase {"LinkLoop", kOld + "loop.prj", TUnreadableCase::Loop, "Too many levels of symbolic links"},
        TUnreadableCase {"NoPermission", kOriginList, TUnreadableCase::NoPermission, "Permission denied"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// The command line itself.

struct TUsageCase {
    const char* name;
    friend void PrintTo(const TUsageCase& c, std::ostream* os) { *os << c.name; }
    std::vector<std::string> args;
    int status;
    std::string out;   // on standard output (help, version) or standard error (errors)
};

class UsageTest : public CliTest, public testing::WithParamInterface<TUsageCase> {};

TEST_P(UsageTest, ExitsAtOnceWithoutTouchingAnything)
{
    const TUsageCase& c = GetParam();
    // Gives --all-users somebody to migrate, so that a tool which started work before rejecting
    // its arguments would leave traces.
    MakeUsers({"alice"});
    const auto before = Snapshot();

    const TChildResult run = RunTool(c.args);

    EXPECT_EQ(run.status, c.status) << run.err;
    // A text that was asked for belongs on standard output and a complaint on standard error, so
    // the status tells where to look.
    EXPECT_NE((c.status == 0 ? run.out : run.err).find(c.out), std::string::npos) << run.out << run.err;
    if (c.status != 0) {
        EXPECT_TRUE(run.out.empty());
        // rfind with position 0 tries only the very start, so this requires the message to begin
        // with the program's name.
        EXPECT_EQ(run.err.rfind("pelmor-migrate-cli: ", 0), 0u) << run.err;
    }
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
}

// Several cases need more than parsing: a path must be expressible in Shift-JIS, which has no
// emoji and no combining acute accent, and the report must be writable before any work begins.
// "--json" stands last in its case so that no argument is left for it to take as the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    testing::Values(
        TUsageCase {"Help", {"--help"}, 0, "Usage: pelmor-migrate-cli [OPTIONS] ORIGIN_LIST"},
        TUsageCase {"Version", {"--version"}, 0, "pelmor-migrate-cli 1.70"},
        TUsageCase {"NoOriginList", {"--all-users"}, 2, "ORIGIN_LIST is required"},
        TUsageCase {"TwoOriginLists", {kOriginList, kOriginList}, 2, "not expected"},
        TUsageCase {"TargetWithAllUsers", {"--all-users", "--target", "C:\\New", kOriginList}, 2, "excludes"},
        TUsageCase {"UnknownReplacePolicy", {"--replace", "sometimes", kOriginList}, 2, "sometimes"},
        TUsageCase {"UnknownClashPolicy", {"--on-name-clash", "ask", kOriginList}, 2, "ask"},
        TUsageCase {"UnknownOption", {"--force", kOriginList}, 2, "--force"},
        TUsageCase {"JsonWithoutFile", {kOriginList, "--json"}, 2, "--json"},
        TUsageCase {"TargetWithoutShiftJis", {"--target", "C:\\\U0001F600", kOriginList}, 2, "no Shift-JIS form"},
        TUsageCase {"OriginWithoutShiftJis", {"C:\\\u00e9\u0301.prj"}, 2, "no Shift-JIS form"},
        TUsageCase {"ReportCannotBeWritten", {"--json", "/nonexistent/report.json", kOriginList}, 2,
                    "cannot write the report"}),
    [](const auto& tested) { return std::string(tested.param.name); });

} // namespace
