/*
 * Checks what a migration reports while it works and how a stop asked for on the way takes effect.
 * The count tests drive the progress object by hand, with a clock that moves only when told, and
 * look at its state and at what reached the view. The run tests perform whole migrations in a
 * temporary prefix, where a hook in the view asks for the stop from inside a showing. A stop
 * counts up to the end of the copy; from the registration on it is refused and the run goes to its
 * end.
 */
#include "migration/MigrationProgress.h"
#include "migration/MigrationRun.h"
#include "platform/HostCalls.h"
#include "platform/WinPath.h"
#include "support/ManualClock.h"
#include "support/ScriptedDialogs.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Serves whatever case type has a name member, so the rows need no printer of their own. The
// constraint keeps it from catching other types, which GoogleTest goes on printing its own way.
template <typename TCase>
    requires requires(const TCase& c) { c.name; }
void PrintTo(const TCase& c, std::ostream* os)
{
    *os << c.name;
}

// Records what it is shown, and acts as the window would from inside a
// showing (where the window takes its input).
class TRecordingView : public IMigrationProgressView {
public:
    void Show(const TMigrationProgressState& state) override
    {
        // The state is copied before the hook runs, so the record already holds the showing the
        // hook reacts to. A reference would not do, as the state goes on changing.
        shown.push_back(state);
        if (onShow)
            onShow(state);
    }
    std::vector<TMigrationProgressState> shown;
    // Left empty in tests that only look at the record; Show checks for that, since calling an
    // empty std::function throws.
    std::function<void(const TMigrationProgressState&)> onShow;
};

// ------------------------------------------------------------------ the counts, without files

class ProgressCounts : public testing::Test {
protected:
    // Members are built in this order and destroyed in reverse: the clock is in place before the
    // progress object is made, and the view outlives it.
    TManualClock clock;
    TScopedClock scopedClock {clock};
    TRecordingView view;
    // At least 50 ticks have to pass between two showings of files or pieces.
    TMigrationProgress progress {view, 50};
};

TEST_F(ProgressCounts, CountFilesAndBytesAsTheOperationTellsThem)
{
    progress.Enter(TMigrationStep::Copying);
    progress.Begin(3, 600);
    ASSERT_TRUE(progress.File("C:\\a", 100));
    progress.Bytes(40);
    EXPECT_EQ(progress.State().bytesDone, 40u);
    EXPECT_EQ(progress.State().filesDone, 0u);
    EXPECT_EQ(progress.State().file, "C:\\a");
    // 40 + 500 would be 540, but a file never counts for more than its announced 100, so the total
    // cannot run past the sum given to Begin.
    progress.Bytes(500);   // more than the file was said to hold
    EXPECT_EQ(progress.State().bytesDone, 100u);
    // Starting the next file closes the one before it: that file now counts as done, with its full
    // size, whatever pieces were told.
    ASSERT_TRUE(progress.File("C:\\b", 200));
    EXPECT_EQ(progress.State().filesDone, 1u);
    EXPECT_EQ(progress.State().bytesDone, 100u);
    ASSERT_TRUE(progress.File("C:\\c", 300));
    // End closes the last file, as no further File call does. The second and third told no pieces,
    // yet 100 + 200 + 300 gives the full 600.
    progress.End();
    EXPECT_EQ(progress.State().filesDone, 3u);
    EXPECT_EQ(progress.State().bytesDone, 600u);
    EXPECT_EQ(progress.State().files, 3u);
    EXPECT_EQ(progress.State().bytes, 600u);
    EXPECT_TRUE(progress.State().file.empty());

    // A new step starts from nothing.
    progress.Enter(TMigrationStep::Deleting);
    EXPECT_EQ(progress.State().filesDone, 0u);
    EXPECT_EQ(progress.State().step, TMigrationStep::Deleting);
}

// Entering a step is shown at once; files and pieces at most once per
// interval, however many there are.
TEST_F(ProgressCounts, ShowsAtMostOncePerInterval)
{
    progress.Enter(TMigrationStep::Copying);
    // The entry into the step is the first showing, and the interval runs from it.
    ASSERT_EQ(view.shown.size(), 1u);
    progress.Begin(1000, 1000);
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(progress.File("C:\\f", 1));
    EXPECT_EQ(view.shown.size(), 1u) << "the clock stood still";
    // 49 ticks are one short of the interval, so the next piece stays unshown; one tick more makes
    // 50, and the piece after that is shown.
    clock.ticks += 49;
    progress.Bytes(1);
    EXPECT_EQ(view.shown.size(), 1u);
    clock.ticks += 1;
    progress.Bytes(1);
    ASSERT_EQ(view.shown.size(), 2u);
    // The thousandth file has begun but not ended, so it does not count yet.
    EXPECT_EQ(view.shown.back().filesDone, 999u);
    // Entering a step ignores the interval: no tick has passed since the last showing, and it is
    // shown all the same.
    progress.Enter(TMigrationStep::Registering);
    EXPECT_EQ(view.shown.size(), 3u);
}

struct TStopCase {
    const char* name;
    TMigrationStep step;
    bool granted;
};

class StopRequest : public ProgressCounts, public testing::WithParamInterface<TStopCase> {};

TEST_P(StopRequest, IsGrantedUntilTheRegistrationBegins)
{
    const TStopCase& c = GetParam();
    progress.Enter(c.step);
    EXPECT_EQ(progress.Stoppable(), c.granted);
    // RequestStop tells whether the stop was granted, and a refused one leaves no trace:
    // StopRequested stays false and the next file goes ahead.
    EXPECT_EQ(progress.RequestStop(), c.granted);
    EXPECT_EQ(progress.StopRequested(), c.granted);
    progress.Begin(2, 2);
    EXPECT_EQ(progress.File("C:\\a", 1), !c.granted) << "a granted stop leaves the next file undone";
}

INSTANTIATE_TEST_SUITE_P(Steps, StopRequest,
                         testing::Values(TStopCase {.name = "preparing", .step = TMigrationStep::Preparing, .granted = true},
                                         TStopCase {.name = "copying", .step = TMigrationStep::Copying, .granted = true},
                                         TStopCase {.name = "registering", .step = TMigrationStep::Registering, .granted = false},
                                         TStopCase {.name = "deleting", .step = TMigrationStep::Deleting, .granted = false},
                                         TStopCase {.name = "logging", .step = TMigrationStep::Logging, .granted = false}),
                         [](const auto& named) { return std::string(named.param.name); });

// A stop asked for before the copy is still in force when the copy begins.
TEST_F(ProgressCounts, AStopBeforeTheCopyStopsItsFirstFile)
{
    progress.Enter(TMigrationStep::Preparing);
    ASSERT_TRUE(progress.RequestStop());
    // Entering a step resets the counts but must not drop the stop, or a user who asked early
    // would see the copy run through.
    progress.Enter(TMigrationStep::Copying);
    EXPECT_TRUE(progress.StopRequested());
    progress.Begin(1, 1);
    EXPECT_FALSE(progress.File("C:\\a", 1));
}

// ------------------------------------------------------------------ a real run

constexpr int kProjects = 30;
const std::string kOld = "C:\\Program Files\\Pelmor\\";
const std::string kTarget = "C:\\users\\tester\\AppData\\Roaming\\Pelmor\\";

// Pads the number to three digits, so names sort in the order of their numbers: Name(1, ".log") is
// "p001.log". An empty extension gives the bare name.
std::string Name(int i, const char* extension)
{
    char name[32];
    std::snprintf(name, sizeof name, "p%03d%s", i, extension);
    return name;
}

// An old installation of 30 projects, each with a log, and a target folder
// that holds a file of the user's own and one of the targets already.
class StoppedRun : public testing::Test {
protected:
    StoppedRun()
    {
        FreshThrowawayHome();
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        for (int i = 0; i < kProjects; ++i) {
            WriteHostFile(prefix.HostOfC(kOld + Name(i, ".prj")), "[Project]\r\nName=" + Name(i, "") + "\r\n");
            WriteHostFile(prefix.HostOfC(kOld + Name(i, ".log")), "log of " + Name(i, ""));
            // A row names the project file only. The log beside it is for the run to find, so 30
            // rows make 60 files to copy.
            rows.push_back({kOld + Name(i, ".prj"), kTarget + Name(i, ".prj")});
        }
        WriteHostFile(Target("notes.txt"), "the user's notes");
        // This file is in the way of a copy, so a run that gets as far as p001.log asks whether to
        // replace it.
        WriteHostFile(Target(Name(1, ".log")), "a log that was there before");
        // Taken last, so that it holds both files just written: what a stopped run has to leave
        // behind.
        before = Listing();
    }

    std::string Target(const std::string& name) const { return prefix.HostOfC(kTarget + name); }
    // Names only, not contents: a replaced file looks the same here, so the tests read it
    // separately.
    std::set<std::string> Listing() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(prefix.HostOfC(kTarget)))
            names.insert(entry.path().filename().string());
        return names;
    }
    TMigrationRequest Request(bool deleteOriginals = false)
    {
        // The callback counts how often the run reports its end; a stopped run must leave the
        // count at 0.
        return {rows, kTarget, deleteOriginals, &floOpe, nullptr, [this] { ++terminated; }};
    }
    void ExpectOriginalsInPlace() const
    {
        for (int i = 0; i < kProjects; ++i)
            for (const char* extension : {".prj", ".log"})
                EXPECT_TRUE(HostExists(prefix.HostOfC(kOld + Name(i, extension)))) << Name(i, extension);
    }

    TTempPrefix prefix;
    TScriptedDialogs dialogs;
    TFileOperation floOpe;
    MigrationPlan rows;
    std::set<std::string> before;
    int terminated = 0;
    TRecordingView view;
    // With an interval of 0 no showing is held back, so a hook can act at an exact file count. The
    // view has to be declared before it.
    TMigrationProgress progress {view, 0};
};

// Stopped after eight files: the copy ends there, the seven files it made
// go again, the one it replaced (it stood there before) stays, nothing is
// registered or deleted, and the user hears that nothing was migrated.
TEST_F(StoppedRun, TakesBackOnlyTheFilesItMadeAndRegistersAndDeletesNothing)
{
    // Eight files are the projects and logs of p000 to p003. The p001.log that stood there is
    // among them, which makes seven new files and one replaced.
    constexpr std::size_t kStopAfter = 8;
    bool asked = false;
    int shownAfterStop = 0;
    view.onShow = [&](const TMigrationProgressState& state) {
        if (state.step != TMigrationStep::Copying)
            return;
        // Counts showings of the copy that still come after the stop; the run may show other
        // steps.
        if (asked) {
            ++shownAfterStop;
            return;
        }
        if (state.filesDone == kStopAfter) {
            asked = true;
            EXPECT_TRUE(progress.RequestStop());
        }
    };
    // Yes to the confirmation, then OK to the notice that the run was stopped.
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.replaceAnswers = {TReplaceAnswer::Yes};
    // The delete is asked for here, so that finding the originals in place shows that the stop
    // prevented it.
    RunMigration(Request(true), &progress);

    ASSERT_TRUE(asked);
    EXPECT_EQ(progress.State().filesDone, kStopAfter) << "no file after the one being copied";
    EXPECT_EQ(shownAfterStop, 0) << "nothing more was copied, nor shown";
    EXPECT_EQ(dialogs.replaceQuestions.size(), 1u);
    EXPECT_EQ(Listing(), before);
    EXPECT_EQ(ReadHostFile(Target("notes.txt")), "the user's notes");
    EXPECT_EQ(ReadHostFile(Target(Name(1, ".log"))), "log of p001") << "replaced with the user's yes, and kept";
    ExpectOriginalsInPlace();

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].caption, Ansi("移行の中止"));
    EXPECT_EQ(dialogs.messages[1].style, MB_OK | MB_ICONINFORMATION);
    // rfind with position 0 matches only at the start of the text, so what follows these two lines
    // is left open.
    EXPECT_EQ(AnsiToUtf8Lenient(dialogs.messages[1].text).rfind("移行を中止しました\r\n何も移行していません", 0), 0u)
        << AnsiToUtf8Lenient(dialogs.messages[1].text);
    EXPECT_EQ(terminated, 0);
}

// A copy that cannot be taken back is named to the user, and stays.
TEST_F(StoppedRun, NamesACopyItCouldNotTakeBack)
{
    const std::string stuck = Target(Name(0, ".prj"));
    view.onShow = [&](const TMigrationProgressState& state) {
        // After three files, p000.prj, p000.log and p001.prj, the run stops short of p001.log, so
        // no replace answer is scripted.
        if (state.step == TMigrationStep::Copying && state.filesDone == 3)
            progress.RequestStop();
    };
    dialogs.messageAnswers = {IDYES, IDOK};
    {
        // The hook returns the error a call shall fail with, or 0 to let it through. Only the
        // removal of this one copy fails; the other copies can still be taken back.
        const hostfile_testing::TScopedFaults faults([&](hostfile::sys::TCall call, const char* path) {
            return call == hostfile::sys::TCall::Unlink && path == stuck ? EIO : 0;
        });
        RunMigration(Request(), &progress);
    }
    // The faults ended with the block above, so the checks below work on an undisturbed file
    // system.
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[1].style, MB_OK | MB_ICONERROR);
    const std::string text = AnsiToUtf8Lenient(dialogs.messages[1].text);
    EXPECT_NE(text.find(kTarget + Name(0, ".prj")), std::string::npos) << text;
    EXPECT_EQ(text.find(Name(0, ".log")), std::string::npos) << "that one went";
    std::set<std::string> expected = before;
    // The stuck copy is the one difference from the folder as it was before the run.
    expected.insert(Name(0, ".prj"));
    EXPECT_EQ(Listing(), expected);
    EXPECT_EQ(terminated, 0);
}

// Asked for once the registration has begun, a stop is refused and the run
// goes on to its end.
TEST_F(StoppedRun, AStopAfterTheCopyIsRefusedAndTheRunEnds)
{
    bool refused = false;
    view.onShow = [&](const TMigrationProgressState& state) {
        // Entering the registration calls this, and so does each row shown in it; the last answer
        // is the one kept.
        if (state.step == TMigrationStep::Registering)
            refused = !progress.RequestStop();
    };
    dialogs.messageAnswers = {IDYES, IDOK};
    // This run copies everything, so it does reach the p001.log in the way.
    dialogs.replaceAnswers = {TReplaceAnswer::Yes};
    RunMigration(Request(true), &progress);
    EXPECT_TRUE(refused);
    EXPECT_FALSE(progress.StopRequested());
    EXPECT_EQ(terminated, 1);
    EXPECT_EQ(dialogs.messages.back().caption, Ansi("移行の完了"));
    EXPECT_TRUE(HostExists(Target("_pelmor.prj")));
    EXPECT_FALSE(HostExists(prefix.HostOfC(kOld + Name(0, ".prj")))) << "the delete went ahead";
}

// Each step is shown in its order, the copy, the registration and the
// delete with their files; a large file is shown piece by piece.
TEST_F(StoppedRun, ShowsEachStepAndTheBytesOfALargeFile)
{
    // 20,971,520 bytes, large enough to be copied in more than one piece.
    constexpr std::uint64_t kLarge = 20u << 20;
    WriteHostFile(prefix.HostOfC(kOld + Name(0, ".tat")), std::string(kLarge, 'x'));
    dialogs.messageAnswers = {IDYES, IDOK};
    dialogs.replaceAnswers = {TReplaceAnswer::Yes};
    RunMigration(Request(true), &progress);
    ASSERT_EQ(terminated, 1);

    std::vector<TMigrationStep> steps;
    std::vector<std::uint64_t> largeFileDone;   // bytes done in all, while the large file was copied
    std::size_t copyFiles = 0;
    std::uint64_t copyBytes = 0;
    std::set<AnsiString> registered;
    for (const TMigrationProgressState& state : view.shown) {
        // The showing on entry to the step has no file yet and must not count as a row. The set
        // drops repeated showings of the same row.
        if (state.step == TMigrationStep::Registering && !state.file.empty())
            registered.insert(state.file);
        // Showings of one step in a row become a single entry, so a step that came back later
        // would appear twice and fail the comparison.
        if (steps.empty() || steps.back() != state.step)
            steps.push_back(state.step);
        if (state.step == TMigrationStep::Copying) {
            copyFiles = state.files;
            copyBytes = state.bytes;
            if (state.file == kOld + Name(0, ".tat"))
                largeFileDone.push_back(state.bytesDone);
        }
    }
    ASSERT_FALSE(largeFileDone.empty());
    const std::uint64_t start = largeFileDone.front();
    // Strictly between the two ends: the first showing of the file and the one with all its bytes
    // prove nothing about pieces. The total includes the files copied before, hence the offset by
    // start.
    const bool partOfTheLargeFile = std::any_of(largeFileDone.begin(), largeFileDone.end(), [&](std::uint64_t done) {
        return done > start && done < start + kLarge;
    });
    EXPECT_EQ(steps, (std::vector<TMigrationStep> {TMigrationStep::Preparing, TMigrationStep::Copying,
                                                   TMigrationStep::Registering, TMigrationStep::Deleting,
                                                   TMigrationStep::Logging}));
    // A project and a log for each of the 30, plus the one large file: 61.
    EXPECT_EQ(copyFiles, 2u * kProjects + 1);
    EXPECT_EQ(registered.size(), std::size_t {kProjects}) << "each row as it is registered";
    // The other 60 files add their bytes to the large one, so the total must exceed it.
    EXPECT_GT(copyBytes, kLarge);
    EXPECT_TRUE(partOfTheLargeFile);
}

} // namespace
