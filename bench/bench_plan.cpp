// BuildMigrationPlan on an origin list of 10,000 entries: its time, and the
// peak of heap memory it uses beside the size of the file. The heap is
// counted by this program's own operator new and delete.

#include "migration/MigrationPlan.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

namespace {

std::atomic<std::size_t> liveBytes {0};
std::atomic<std::size_t> peakBytes {0};

} // namespace

void* operator new(std::size_t size)
{
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    const std::size_t live = liveBytes += size;
    std::size_t peak = peakBytes.load();
    while (live > peak && !peakBytes.compare_exchange_weak(peak, live)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

// This is the replacement of operator delete itself: the block it frees
// came from malloc in the operator new above, which GCC cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept
{
    if (!p)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(p) - sizeof(std::max_align_t));
    liveBytes -= *block;
    std::free(block);
}

#pragma GCC diagnostic pop

void operator delete(void* p, std::size_t) noexcept
{
    operator delete(p);
}

namespace {

// cold: the file changes before every call, so every call reads and parses
// it; otherwise the kept parse is used while the file stays as it is.
void BuildPlans(benchmark::State& state, bool cold)
{
    TTempPrefix prefix;
    std::string list = ";Pelmor for Windows 9x/NT Initilization File\r\n\r\n[Lists]\r\n";
    for (int i = 0; i < 10000; ++i) {
        char key[80];
        std::snprintf(key, sizeof key, "C:\\Program Files\\Pelmor\\project%05d.prj=%d\r\n", i, i % 2);
        list += key;
    }
    WriteHostFile(prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj"), list);

    std::size_t rows = 0;
    std::size_t peak = 0;
    const std::string host = prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj");
    long tick = 1'600'000'000;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            const timespec times[2] = {{++tick, 0}, {tick, 0}};
            utimensat(AT_FDCWD, host.c_str(), times, 0);
            state.ResumeTiming();
        }
        const std::size_t before = liveBytes.load();
        peakBytes = before;
        const auto plan = BuildMigrationPlan("C:\\Program Files\\Pelmor\\_pelmor.prj", "C:\\users\\u\\AppData\\Roaming\\Pelmor");
        rows = plan->size();
        peak = std::max(peak, peakBytes.load() - before);
    }
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_bytes"] = static_cast<double>(list.size());
    state.counters["peak_heap_bytes"] = static_cast<double>(peak);
    state.counters["peak_per_file_byte"] = static_cast<double>(peak) / static_cast<double>(list.size());
}
void BM_BuildMigrationPlanCold(benchmark::State& state)
{
    BuildPlans(state, true);
}
BENCHMARK(BM_BuildMigrationPlanCold)->Unit(benchmark::kMillisecond);

void BM_BuildMigrationPlanUnchanged(benchmark::State& state)
{
    BuildPlans(state, false);
}
BENCHMARK(BM_BuildMigrationPlanUnchanged)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
