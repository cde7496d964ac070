// The tool's check of every user's plan before anything is written, its
// report of what stopped a user, and its lock on each target folder.

#include "CliTestSupport.h"

#include "migration/TargetFolderLock.h"
#include "platform/AnsiString.h"
#include "platform/WinPath.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <set>
#include <thread>

namespace {

using nlohmann::json;

class CliCheckTest : public testing::Test, public TCliFixture {};

// ---------------------------------------------------------------------------
// A refusal of the check: exit 1, the stable code and the text in the
// report, and not a file changed; a dry run refuses the same way.

struct TRefusalCase {
    const char* name;
    friend void PrintTo(const TRefusalCase& c, std::ostream* os) { *os << c.name; }
    bool dryRun;
    const char* code;
    const char* says;
};

class CliRefusalTest : public CliCheckTest, public testing::WithParamInterface<TRefusalCase> {};

TEST_P(CliRefusalTest, ExitsOneWithTheCodeAndChangesNothing)
{
    const TRefusalCase& c = GetParam();
    SKIP_ON_WINDOWS("--all-users checks the system's own profiles, not folders a test makes");
    MakeUsers({"alice", "bob"});
    if (std::string(c.code) == "target-not-writable") {
        // bob's list may not be written; alice's plan is fine.
        Put(UserTarget("bob") + "_pelmor.prj", "[Lists]\r\n");
        ::chmod(Host(UserTarget("bob") + "_pelmor.prj").c_str(), 0444);
    } else {
        // A re-run after the originals went to the trash.
        for (const TOldFile& file : OldFiles())
            std::remove(Host(kOld + file.name).c_str());
    }
    const auto before = Snapshot();
    std::vector<std::string> args = {"--all-users", "--delete", "--json", reportFile, kOriginList};
    if (c.dryRun)
        args.insert(args.begin(), "--dry-run");

    const TChildResult run = RunTool(args);

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
    EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    const json report = Report();
    EXPECT_EQ(report["result"], "failed");
    ASSERT_EQ(report["users"].size(), 2u);
    for (const json& user : report["users"]) {
        const bool refused = std::string(c.code) != "target-not-writable" || user["user"] == "bob";
        EXPECT_EQ(user["check"]["code"], refused ? c.code : "ok") << user["user"];
        if (refused)
            EXPECT_NE(user["check"]["message"].get<std::string>().find(c.says), std::string::npos) << user;
        else
            EXPECT_EQ(user["check"]["message"], nullptr);
        EXPECT_EQ(user["log"], nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliRefusalTest,
    testing::Values(TRefusalCase {"ListNotWritable", false, "target-not-writable", "に書き込めない"},
                    TRefusalCase {"ListNotWritableDryRun", true, "target-not-writable", "に書き込めない"},
                    TRefusalCase {"NothingToMigrate", false, "nothing-to-migrate", "移行するデータがありませんでした"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// ---------------------------------------------------------------------------
// One migration per target folder at a time.

// Another migration holds the folder: the tool waits its short while, then
// refuses that user and changes nothing.
TEST_F(CliCheckTest, AFolderAnotherMigrationHoldsIsRefusedAfterAWait)
{
    const std::string target = "C:\\New\\";
    MakeHostDirs(Host(target));
    TTargetFolderLock held;
    ASSERT_FALSE(held.Take(Ansi(target)));
    const auto before = Snapshot();

    const TChildResult run = RunTool({"--target", Tool(target), "--json", reportFile, Tool(kOriginList)});

    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("別の移行が実行中"), std::string::npos) << run.err;
    EXPECT_EQ(Report()["users"][0]["check"]["code"], "target-busy");
    EXPECT_EQ(Differences(before, Snapshot()), std::vector<std::string> {});
}

// Two runs into one folder at once, each with 120 projects of its own:
// each is done with every project in the list, or refused having done
// nothing; no entry of a finished run is lost.
TEST_F(CliCheckTest, TwoRunsIntoOneFolderAtOnceLoseNothing)
{
    const std::string target = "C:\\New\\";
    std::vector<std::string> expected[2];
    for (int run = 0; run < 2; ++run) {
        const std::string folder = run == 0 ? "C:\\A\\" : "C:\\B\\";
        std::string list = "[Lists]\r\n";
        for (int i = 0; i < 120; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%c%03d.prj", "AB"[run], i);
            Put(folder + name, "[Project]\r\nName=" + std::string(name) + "\r\n");
            Put(folder + std::string(name, 4) + ".log", "log");
            list += Tool(folder + name) + "=1\r\n";
            expected[run].push_back(Tool(target + name));
        }
        Put(folder + "_pelmor.prj", list);
    }

    TChildResult results[2];
    std::thread runs[2];
    for (int run = 0; run < 2; ++run)
        runs[run] = std::thread([&, run] {
            results[run] = RunTool({"--target", Tool(target), "--delete",
                                    Tool(run == 0 ? "C:\\A\\_pelmor.prj" : "C:\\B\\_pelmor.prj")});
        });
    for (std::thread& t : runs)
        t.join();

    const std::vector<std::string> listed = ListedProjects(target);
    const std::set<std::string> inList(listed.begin(), listed.end());
    EXPECT_EQ(inList.size(), listed.size());
    std::size_t done = 0;
    for (int run = 0; run < 2; ++run) {
        const std::string folder = run == 0 ? "C:\\A\\" : "C:\\B\\";
        const bool finished = results[run].status == 0;
        done += finished;
        if (!finished) {
            EXPECT_EQ(results[run].status, 1) << results[run].err;
            EXPECT_NE(results[run].err.find("別の移行が実行中"), std::string::npos) << results[run].err;
        }
        for (const std::string& key : expected[run]) {
            EXPECT_EQ(inList.count(key), finished ? 1u : 0u) << key;
            EXPECT_EQ(Exists(folder + key.substr(Tool(target).size())), !finished) << key;
        }
    }
    EXPECT_GE(done, 1u);
    EXPECT_EQ(listed.size(), done * 120);
}

} // namespace
