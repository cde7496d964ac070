// A run stopped or failed at any point and then run again with the same
// options ends where one run that went through would have ended: nothing
// copied twice, nothing lost, the originals in the trash once. The run is
// driven in this process, so each point is hit exactly: a stop request
// that comes with the n-th look at it, or a failure of the n-th call that
// writes into a user's folder.

#include "CliTestSupport.h"

#include "cli/CliMigration.h"
#include "platform/HostCalls.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Asks to stop from the n-th look on (never for 0).
class TStopAt final : public IStopRequest {
public:
    explicit TStopAt(int at) : at_(at) {}
    int Signal() const override { return at_ > 0 && ++looks_ >= at_ ? SIGTERM : 0; }

private:
    int at_;
    mutable int looks_ = 0;
};

// HOME set for the run in this process, as the tool's process gets it.
class TScopedHome {
public:
    explicit TScopedHome(const std::string& home)
    {
        if (const char* old = std::getenv("HOME"))
            old_ = old;
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    ~TScopedHome() { ::setenv("HOME", old_.c_str(), 1); }
    TScopedHome(const TScopedHome&) = delete;
    TScopedHome& operator=(const TScopedHome&) = delete;

private:
    std::string old_;
};

struct TBreak {
    int stopAt = 0;    // the look at the stop request that asks to stop
    int failAt = 0;    // the write into a user's folder that fails
};

// Every entry under drive C: and the home folder by its path below the
// prefix, with the bytes of each file; the trash's records by name only
// (they hold the time of the delete).
std::map<std::string, std::string> EndState(const TCliFixture& fixture)
{
    std::map<std::string, std::string> state;
    const std::string root = fixture.prefix.Root();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (path == fixture.reportFile || path.find("/dosdevices") != std::string::npos)
            continue;
        const bool record = path.find("/Trash/info/") != std::string::npos;
        state[path.substr(root.size())] = entry.is_regular_file() && !record ? ReadHostFile(path) : "";
    }
    return state;
}

TCliReport RunOnce(const TCliFixture& fixture, const TBreak& at, std::ostringstream& err)
{
    TCliOptions options;
    options.originList = Ansi(kOriginList);
    options.allUsers = true;
    options.deleteOriginals = true;
    options.keepGoing = true;
    TConsole console(err, false);
    const TScopedHome home(fixture.home);
    const TStopAt stop(at.stopAt);
    int writes = 0;
    bool trashing = false;
    const hostfile_testing::TScopedFaults faults([&](hostfile::sys::TCall, const char* path) {
        const std::string p = path ? path : "";
        trashing = trashing || p.find("/Trash/") != std::string::npos;
        if (trashing || p.find("/drive_c/users/") == std::string::npos)
            return 0;
        return ++writes == at.failAt ? EIO : 0;
    });
    return TCliMigration(options, console, SystemAccounts(), stop).Run();
}

// The state after one run broken at a point (or none), and then, if it
// was broken, a second run as it was.
std::map<std::string, std::string> BrokenThenRunAgain(const std::optional<TBreak>& at, std::string& first)
{
    TCliFixture fixture;
    fixture.MakeUsers({"alice", "bob"});
    std::ostringstream err;
    first = ResultName(RunOnce(fixture, at.value_or(TBreak {}), err).result);
    if (at) {
        EXPECT_STREQ(ResultName(RunOnce(fixture, {}, err).result), "done") << err.str();
    }
    return EndState(fixture);
}

struct TResumeCase {
    const char* name;
    friend void PrintTo(const TResumeCase& c, std::ostream* os) { *os << c.name; }
    TBreak at;
    const char* first;   // the broken run's result
};

class ResumeTest : public testing::TestWithParam<TResumeCase> {};

TEST_P(ResumeTest, ARunAgainEndsWhereAnUnbrokenRunEnds)
{
    const TResumeCase& c = GetParam();
    std::string unbroken;
    const auto expected = BrokenThenRunAgain(std::nullopt, unbroken);
    ASSERT_EQ(unbroken, "done");

    std::string first;
    const auto state = BrokenThenRunAgain(c.at, first);

    EXPECT_EQ(first, c.first);
    EXPECT_EQ(state, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResumeTest,
    testing::Values(TResumeCase {"StoppedBeforeTheCheck", {.stopAt = 1}, "interrupted"},
                    TResumeCase {"StoppedAtTheFirstUsersFirstFile", {.stopAt = 4}, "interrupted"},
                    TResumeCase {"StoppedInTheFirstUsersCopy", {.stopAt = 7}, "interrupted"},
                    TResumeCase {"StoppedAfterTheFirstUsersCopy", {.stopAt = 12}, "interrupted"},
                    TResumeCase {"StoppedInTheSecondUsersCopy", {.stopAt = 16}, "interrupted"},
                    TResumeCase {"StoppedBeforeTheTrash", {.stopAt = 22}, "interrupted"},
                    TResumeCase {"FirstCopyFails", {.failAt = 1}, "failed"},
                    TResumeCase {"ACopyHalfwayFails", {.failAt = 6}, "failed"},
                    TResumeCase {"TheSecondUsersCopyFails", {.failAt = 30}, "failed"}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A registration that failed halfway is finished by the next run. The
// projects it had registered are saved again by the next registration, as
// every registration saves the projects its list names, so their files
// are no longer byte for byte those of an unbroken run; everything else is.
TEST(ResumeRegistrationTest, ARunAgainRegistersEveryProjectOnce)
{
    TCliFixture fixture;
    fixture.MakeUsers({"alice", "bob"});
    std::ostringstream err;
    // The second write of alice's list, which registers all her projects
    // at once, fails: none is registered.
    EXPECT_STREQ(ResultName(RunOnce(fixture, {.failAt = 18}, err).result), "failed");
    EXPECT_EQ(fixture.ListedProjects(UserTarget("alice")).size(), 0u);
    // A list that names some of them, as a registration cut short leaves it.
    const std::string list = fixture.Read(UserTarget("alice") + "_pelmor.prj");
    fixture.Put(UserTarget("alice") + "_pelmor.prj", list + "[Lists]\r\n" + Ansi(UserTarget("alice")) + "Daily.prj=1\r\n");
    EXPECT_EQ(fixture.ListedProjects(UserTarget("alice")).size(), 1u);

    EXPECT_STREQ(ResultName(RunOnce(fixture, {}, err).result), "done") << err.str();

    for (const char* user : {"alice", "bob"}) {
        const std::string target = UserTarget(user);
        EXPECT_EQ(fixture.ListedProjects(target),
                  (std::vector<std::string> {target + "Daily.prj", target + "経理データ.prj", target + "Photos.prj"}));
        for (const TOldFile& file : OldFiles())
            EXPECT_TRUE(fixture.Exists(target + file.name)) << target + file.name;
    }
    EXPECT_EQ(fixture.Trashed().size(), OldFiles().size());
}

} // namespace
