// The registration step of a migration at scale: PrepareList("") on a
// missing list, then AddProject for N project files of about 40 keys each.
// Every AddProject reloads every listed project, so the naive cost grows
// with the square of N; the 16,384-byte key list caps what a reload sees
// (about 320 keys of this length), which the "listed" counter shows.
//
// held:1 registers as a migration does, holding the target folder's lock:
// the manager reloads from its own snapshot. held:0 is the manager on its
// own, which reads every listed project again at each step.

#include "migration/TargetFolderLock.h"
#include "store/ZPelmorProject.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

std::string ProjectFileText(int i)
{
    std::string text = "[Project]\r\nName=Project " + std::to_string(i) +
                       "\r\nVersion=1\r\nFirstCreatedDate=38353.5\r\nUpdateDate=38354.25\r\n"
                       "PreviousExecuted=38355\r\nLastExecutedDate=38356.75\r\nDestination=D:\\Backup\\" +
                       std::to_string(i) +
                       "\r\nHistoryDestination=D:\\History\r\nSourceItems=31\r\nCompression=1\r\n"
                       "ConfirmFileCheck=0\r\nConfirmDeleteFile=1\r\nCheckDestinationSerial=0\r\n"
                       "DestinationSerial=1234-ABCD\r\nHistoryDestinationSerial=\r\nErrorRange=3\r\nDelayDelete=0\r\n"
                       "[ExecuteOption]\r\nAppointment=5\r\nInterval=90\r\nIdleTime=5\r\nPerfectInterval=5\r\n"
                       "NormalDone=0\r\nMaxHistory=10\r\nExecuteOnStarting=0\r\n";
    for (int n = 0; n < 2; ++n) {
        text += "Time" + std::to_string(n) + "=0.5\r\nDay" + std::to_string(n) + "=1\r\n";
        for (int d = 1; d <= 7; ++d)
            text += "WeekDay" + std::to_string(n) + "-" + std::to_string(d) + "=1\r\n";
    }
    return text;
}

void BM_Register(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const bool held = state.range(1) == 1;
    TTempPrefix prefix;
    std::vector<AnsiString> paths;
    for (int i = 0; i < count; ++i) {
        char name[96];
        std::snprintf(name, sizeof name, "C:\\users\\u\\AppData\\Roaming\\Pelmor\\project%05d.prj", i);
        paths.emplace_back(name);
        WriteHostFile(prefix.HostOfC(name), ProjectFileText(i));
    }
    const AnsiString list = "C:\\users\\u\\AppData\\Roaming\\Pelmor\\_pelmor.prj";
    std::size_t listed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::remove(prefix.HostOfC("C:\\users\\u\\AppData\\Roaming\\Pelmor\\_pelmor.prj").c_str());
        state.ResumeTiming();
        TTargetFolderLock lock;
        if (held && lock.Take("C:\\users\\u\\AppData\\Roaming\\Pelmor"))
            state.SkipWithError("target folder locked");
        TZPelmorProjectManager manager(list);
        manager.SetListHeld(held);
        manager.PrepareList("");
        for (const AnsiString& path : paths)
            manager.AddProject(path);
        listed = manager.ProjectSections.size();
    }
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["per_project"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Register)
    ->ArgNames({"projects", "held"})
    ->ArgsProduct({{10, 100, 300, 1000}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
