// A migration end to end on 1,000 projects, each with four sibling files of
// 20 KiB: the time of each step (plan and its check, copy, registration,
// delete, log) and of the whole run, and cp's time for the same files
// beside the copy. And what the wizard's progress display costs such a run:
// the same migration with and without it, in each iteration.
// Confirmations are answered yes by a dialog seam that shows nothing.
//
// The rows are those the wizard would show for the 1,000 projects. A list
// file read through the 16,384-byte key list gives only its first few
// hundred keys (as the old program saw them), so the plan step here is the
// planning of the copies; BuildMigrationPlan on the list file is timed too.

#include "host/HostCalls.h"
#include "migration/MigrationRun.h"
#include "migration/PlanCheck.h"
#include "migration/TargetFolderLock.h"
#include "platform/CopyRecord.h"
#include "platform/WinPath.h"
#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"
#include "ui/ProgressPanel.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class TYesDialogs : public IDialogs {
public:
    TYesDialogs() : installed_(*this) {}
    int MessageBox(HWND, const AnsiString&, const AnsiString&, unsigned style) override
    {
        return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }
    bool InputQuery(const AnsiString&, const AnsiString&, AnsiString&, std::size_t) override { return true; }
    std::optional<AnsiString> OpenFile(const TOpenFileRequest&) override { return std::nullopt; }
    TReplaceAnswer ConfirmReplace(HWND, const AnsiString&, const AnsiString&) override
    {
        return TReplaceAnswer::YesToAll;
    }
    bool ConfirmMakeDir(HWND, const AnsiString&) override { return true; }
    bool ConfirmDeleteForGood(HWND, const AnsiString&) override { return false; }
    void ProgressBegin(HWND, const AnsiString&, std::size_t) override {}
    bool ProgressStep(const AnsiString&) override { return true; }
    void ProgressEnd() override {}

private:
    TScopedDialogs installed_;
};

constexpr int kProjects = 1000;
const AnsiString kOrigin = "C:\\Program Files\\Pelmor\\";
// Short names and a short target folder: Pelmor reads the keys of its
// list through 16,384 bytes, and 1,000 keys such as C:\P\p0000.prj (15
// bytes with their zero byte) are as many as fit. A run with longer keys
// is refused before its first copy.
const AnsiString kTarget = "C:\\P";

void MakeInstallation(const TTempPrefix& prefix)
{
    std::string list = "[Lists]\r\n";
    const std::string sibling(20 << 10, 's');
    for (int i = 0; i < kProjects; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "p%04d", i);
        const std::string base = prefix.HostOfC("C:\\Program Files\\Pelmor\\") + name;
        WriteHostFile(base + ".prj", "[Project]\r\nName=" + std::string(name) +
                                         "\r\nFirstCreatedDate=38353.5\r\nDestination=D:\\Backup\r\n"
                                         "[ExecuteOption]\r\nAppointment=5\r\nTime0=0.5\r\n");
        for (const char* ext : {".upd", ".log", ".tbl", ".tat"})
            WriteHostFile(base + ext, sibling);
        list += kOrigin + name + ".prj=1\r\n";
    }
    WriteHostFile(prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj"), list);
}

MigrationPlan Rows()
{
    MigrationPlan rows;
    for (int i = 0; i < kProjects; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\p%04d.prj", i);
        rows.push_back({kOrigin + (name + 1), kTarget + name});
    }
    return rows;
}

double Seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// flush:1: as the wizard runs, copies, list and log flushed to disk before
// the originals go and before the run reports; flush:0: without the
// flushes, to show what they cost. check:1: as the wizard runs, the target
// folder locked and the whole plan checked before the first copy; check:0:
// only the copies worked out, to show what the check costs.
void BM_MigrationSteps(benchmark::State& state)
{
    FreshThrowawayHome();
    TYesDialogs dialogs;
    std::optional<hostfile_testing::TScopedNoFlush> noFlush;
    if (state.range(0) == 0)
        noFlush.emplace();
    const bool checked = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        TTempPrefix prefix;
        MakeInstallation(prefix);
        TFileOperation floOpe;
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});

        // cp on the same files, for scale.
        const std::string cpTarget = prefix.DriveC() + "/cp-target";
        const std::string command = "cp -p '" + prefix.DriveC() + "/Program Files/Pelmor/'p0* '" + cpTarget + "/'";
        fs::create_directories(cpTarget);
        const auto cpStart = Clock::now();
        if (std::system(command.c_str()) != 0)
            state.SkipWithError("cp failed");
        const double cpSeconds = Seconds(Clock::now() - cpStart);
        fs::remove_all(cpTarget);
        state.ResumeTiming();

        const MigrationPlan rows = Rows();
        // As the run does, each path looked up once.
        std::optional<winpath::TScopedResolutions> resolutions;
        resolutions.emplace();
        const auto t0 = Clock::now();
        const auto listed = BuildMigrationPlan(kOrigin + "_pelmor.prj", kTarget);
        const auto tList = Clock::now();
        TTargetFolderLock lock;
        TMigrationCopies copies;
        Clock::duration aside {};   // timed for the counters, outside the run
        double checkSeconds = 0;
        if (checked) {
            const auto c0 = Clock::now();
            if (lock.Take(kTarget))
                state.SkipWithError("target folder locked");
            TPlanCheck check = CheckMigrationPlan(rows, kTarget);
            if (check.problem)
                state.SkipWithError("plan refused");
            copies = std::move(check.copies);
            // What the check adds to working out the copies, which a run
            // without it does too: the same plan once more, on its own.
            // Its files are fresh in the caches by now, so this rather
            // overstates the check's share.
            const auto c1 = Clock::now();
            state.PauseTiming();
            const TMigrationCopies alone = PlanMigrationCopies(rows, kTarget);
            state.ResumeTiming();
            aside = Clock::now() - c1;
            checkSeconds = Seconds(c1 - c0) - Seconds(aside);
        } else {
            copies = PlanMigrationCopies(rows, kTarget);
            if (copies.refusal)
                state.SkipWithError("plan refused");
        }
        PlanCopies(copies.pairs, floOpe);
        const shellop::TScopedCopyRecord copied;
        const auto t1 = Clock::now();
        if (floOpe.CopyFiles() != 0)
            state.SkipWithError("copy aborted");
        const auto t2 = Clock::now();
        RegisterProjects(rows, kTarget);
        const auto t3 = Clock::now();
        const int deleted = floOpe.DeleteFiles();
        const auto t4 = Clock::now();
        SaveMigrationLog(BuildMigrationLog(floOpe, deleted), kTarget);
        const auto t5 = Clock::now();

        state.counters["list_rows"] = static_cast<double>(listed->size());
        state.counters["list_s"] = Seconds(tList - t0);
        state.counters["plan_s"] = Seconds(t1 - tList - aside);
        state.counters["copy_s"] = Seconds(t2 - t1);
        state.counters["cp_s"] = cpSeconds;
        state.counters["copy_vs_cp"] = Seconds(t2 - t1) / cpSeconds;
        state.counters["register_s"] = Seconds(t3 - t2);
        state.counters["delete_s"] = Seconds(t4 - t3);
        state.counters["log_s"] = Seconds(t5 - t4);
        const double total = Seconds(t5 - t0 - aside);
        state.counters["total_s"] = total;
        if (checked) {
            state.counters["check_s"] = checkSeconds;
            state.counters["run_vs_unchecked"] = total / (total - checkSeconds);
        }
        state.counters["files"] = floOpe.FromFiles().Count();
        resolutions.reset();
        state.PauseTiming();
        FreshThrowawayHome();   // empty the trash before the prefix goes
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MigrationSteps)
    ->ArgNames({"flush", "check"})
    ->Args({1, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->UseRealTime();

// The wizard's progress display, as page 3 shows it, with the time spent
// in it (painting and the event handling it lets through) counted.
class TTimedPanel final : public IMigrationProgressView {
public:
    TTimedPanel()
    {
        panel.setGeometry(32, 289, 465, 30);
        panel.show();
        QApplication::processEvents();
    }
    void Show(const TMigrationProgressState& state) override
    {
        const auto start = Clock::now();
        panel.Show(state);
        inside += Clock::now() - start;
        ++shown;
    }
    TProgressPanel panel;
    Clock::duration inside {};
    int shown = 0;
};

// The run's steps from its plan to its log, as the wizard takes them, with
// the progress told to progress when there is one.
double MigrateOnce(benchmark::State& state, TMigrationProgress* progress)
{
    TTempPrefix prefix;
    MakeInstallation(prefix);
    TFileOperation floOpe;
    floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
    const MigrationPlan rows = Rows();
    const auto enter = [&](TMigrationStep step) {
        if (progress)
            progress->Enter(step);
    };
    const auto operate = [&](auto&& operation) {
        std::optional<shellop::TScopedOperationProgress> told;
        if (progress)
            told.emplace(*progress);
        return operation();
    };

    const auto start = Clock::now();
    enter(TMigrationStep::Preparing);
    TTargetFolderLock lock;
    if (lock.Take(kTarget))
        state.SkipWithError("target folder locked");
    const TPlanCheck check = CheckMigrationPlan(rows, kTarget);
    if (check.problem)
        state.SkipWithError("plan refused");
    PlanCopies(check.copies.pairs, floOpe);
    const shellop::TScopedCopyRecord copied;
    enter(TMigrationStep::Copying);
    if (operate([&] { return floOpe.CopyFiles(); }) != 0)
        state.SkipWithError("copy aborted");
    enter(TMigrationStep::Registering);
    RegisterProjects(rows, kTarget,
                     progress ? progress->RegistrationStep(rows) : std::function<void(std::size_t)>([](std::size_t) {}));
    enter(TMigrationStep::Deleting);
    const int deleted = operate([&] { return floOpe.DeleteFiles(); });
    enter(TMigrationStep::Logging);
    SaveMigrationLog(BuildMigrationLog(floOpe, deleted), kTarget);
    const double seconds = Seconds(Clock::now() - start);
    FreshThrowawayHome();   // empty the trash before the prefix goes
    return seconds;
}

// Two migrations of the same installation in each iteration, one without
// the progress display and one with it, in turns first: shown_vs_plain is
// their ratio. display_s is the time spent inside the display itself
// (painting, event handling), display_share its part of the run shown.
void BM_ProgressDisplay(benchmark::State& state)
{
    FreshThrowawayHome();
    TYesDialogs dialogs;
    TTimedPanel panel;
    bool shownFirst = false;
    double plainSum = 0;
    double shownSum = 0;
    double insideSum = 0;
    int iterations = 0;
    for (auto _ : state) {
        TMigrationProgress progress(panel);
        panel.inside = {};
        panel.shown = 0;
        double plain = 0;
        double shown = 0;
        if (shownFirst) {
            shown = MigrateOnce(state, &progress);
            plain = MigrateOnce(state, nullptr);
        } else {
            plain = MigrateOnce(state, nullptr);
            shown = MigrateOnce(state, &progress);
        }
        shownFirst = !shownFirst;
        plainSum += plain;
        shownSum += shown;
        insideSum += Seconds(panel.inside);
        ++iterations;
        state.counters["plain_s"] = plain;
        state.counters["shown_s"] = shown;
        state.counters["shown_vs_plain"] = shown / plain;
        state.counters["display_s"] = Seconds(panel.inside);
        state.counters["display_share"] = Seconds(panel.inside) / shown;
        state.counters["showings"] = panel.shown;
    }
    if (iterations > 1) {
        state.counters["plain_s"] = plainSum / iterations;
        state.counters["shown_s"] = shownSum / iterations;
        state.counters["shown_vs_plain"] = shownSum / plainSum;
        state.counters["display_s"] = insideSum / iterations;
        state.counters["display_share"] = insideSum / shownSum;
    }
}
BENCHMARK(BM_ProgressDisplay)->Unit(benchmark::kSecond)->Iterations(6)->Repetitions(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The progress display is a widget: it is shown on the offscreen
    // platform unless another one is asked for.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
