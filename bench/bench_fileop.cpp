// Throughput of the shell file operation's copy beside cp, in the same run
// and on the same file system: one 1 GiB file, and 5,000 files of 4 KiB.
// The operation ends by flushing its copies to disk (a migration deletes
// the originals next); it is measured so (Shell, beside cp followed by a
// flush of the file system: CpFlush), and without the flush (Copy, beside
// plain cp). Prints the ratios of each at the end.
//
//   bench_fileop [--benchmark_repetitions=N]   (default 5, in random order)

#include "host/HostCalls.h"
#include "platform/ShellFileOperation.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

// Runs each benchmark through Measure, which gets its input files from Data and empties the target
// folder with the clock stopped, then times one copy made either by a spawned cp or by
// SHFileOperationA. Both sides read the same source files, so only the copier differs.
// TRatioReporter collects the times by benchmark name while the library runs them, and main asks
// it for the ratios once all runs are over. A failed setup or copy marks that benchmark as an
// error, which keeps its time out of the ratios.
extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBigSize = std::size_t{1} << 30;
constexpr int kSmallCount = 5000;
constexpr std::size_t kSmallSize = 4096;
// With FOF_MULTIDESTFILES the target list names one destination file for each source, so both
// lists must have the same length and order. The silent and no-confirm flags keep dialogs from
// holding up a timed round.
constexpr FILEOP_FLAGS kFlags =
    FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_FILESONLY;

// The files, in a throwaway prefix on C: that goes at the end of the run.
struct TData {
    TTempPrefix prefix;
    std::string error;
    std::string bigSource;                 // host
    std::vector<std::string> smallSources; // host
    // In these lists each path ends in a zero byte and one more zero byte ends the list.
    AnsiString bigFrom, bigTo;             // joined Windows lists
    AnsiString smallFrom, smallTo;
};

bool WriteRandomFile(const std::string& path, std::size_t size, unsigned seed)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    // 131,072 values of 8 bytes make a 1 MiB block, so the big file takes 1,024 writes, while a
    // small file takes one write of the block's first 4 KiB.
    std::vector<std::uint64_t> block(1 << 17);
    // This xorshift generator would give nothing but zeros from a zero state. The seeds used here
    // run from 1 to 5001, and seed + 1 times an odd constant is then never zero. Each file has its
    // own seed, so no two start from the same state.
    std::uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        for (auto& v : block) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            v = x;
        }
        const std::size_t n = std::min(size - done, block.size() * sizeof(block[0]));
        // A short write counts as a failure and is not resumed.
        ok = ::write(fd, block.data(), n) == static_cast<ssize_t>(n);
        done += n;
    }
    // The close comes first in the test so that the descriptor is released even after a failed
    // write.
    return ::close(fd) == 0 && ok;
}

// The files of one kind, made the first time a benchmark of that kind runs.
TData& Data(bool big)
{
    static TData data;
    static bool bigMade = false;
    static bool smallMade = false;
    TData* d = &data;
    // The error is shared by both kinds: once making either set has failed, every later call
    // returns at once and Measure skips the benchmark. The made flag is set before the work
    // starts, so a failed attempt is not repeated.
    if (!d->error.empty() || (big ? bigMade : smallMade))
        return data;
    (big ? bigMade : smallMade) = true;
    const std::string c = d->prefix.DriveC();
    if (big) {
        struct statvfs vfs {};
        // The source and one copy of it take 2 GiB; the rest is headroom. The sum is done in
        // double because of the factor 3.5.
        if (::statvfs(d->prefix.Root().c_str(), &vfs) != 0 ||
            static_cast<double>(vfs.f_bavail) * vfs.f_frsize < 3.5 * kBigSize) {
            d->error = "needs 3.5 GiB free beside " + d->prefix.Root();
            return data;
        }
        fs::create_directories(c + "/big");
        d->bigSource = c + "/big/big.bin";
        if (!WriteRandomFile(d->bigSource, kBigSize, 1)) {
            d->error = "cannot write " + d->bigSource;
            return data;
        }
        d->bigFrom = AnsiString("C:\\big\\big.bin") + '\0' + '\0';
        d->bigTo = AnsiString("C:\\bigcopy\\big.bin") + '\0' + '\0';
    } else {
        fs::create_directories(c + "/small");
        for (int i = 0; i < kSmallCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "f%04d.dat", i);
            const std::string host = c + "/small/" + name;
            if (!WriteRandomFile(host, kSmallSize, static_cast<unsigned>(i + 2))) {
                d->error = "cannot write " + host;
                return data;
            }
            d->smallSources.push_back(host);
            // Each turn appends one entry to both lists, which keeps source and target paired by
            // position. An entry such as C:\small\f0007.dat takes 19 bytes with its zero, so the
            // finished source list has 5,000 * 19 + 1 = 95,001 bytes.
            d->smallFrom += AnsiString("C:\\small\\") + name + '\0';
            d->smallTo += AnsiString("C:\\smallcopy\\") + name + '\0';
        }
        d->smallFrom += '\0';
        d->smallTo += '\0';
    }
    ::sync();
    return data;
}

// A fresh empty target folder, and no dirty pages left from the last round,
// so every round starts from the same state.
void FreshFolder(const std::string& folder)
{
    std::error_code ec;
    fs::remove_all(folder, ec);
    // The folder must exist before the copy: cp accepts many sources only when the last argument
    // is a directory. This overload throws if the folder cannot be made.
    fs::create_directories(folder);
    ::sync();
}

bool RunCp(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    std::string cp = "cp";
    argv.push_back(cp.data());
    // posix_spawnp wants writable char pointers, so the arguments are copied. The pointers are
    // taken only once the vector is complete, because growing it could move the strings. No shell
    // is involved, so paths need no quoting.
    std::vector<std::string> copies(args);
    for (auto& a : copies)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp returns an error number, not -1, hence the test against zero.
    if (::posix_spawnp(&pid, "cp", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// cp, then the flush that makes its copies durable.
bool RunCpFlush(const std::vector<std::string>& args, const std::string& folder)
{
    if (!RunCp(args))
        return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs writes out the whole file system that holds the folder, not just the copies. The sync
    // in FreshFolder beforehand keeps older dirty data from being charged to this round.
    const bool flushed = fd >= 0 && ::syncfs(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    return flushed;
}

bool RunShellCopy(const AnsiString& from, const AnsiString& to)
{
    SHFILEOPSTRUCTA op;
    op.wFunc = FO_COPY;
    // The structure only borrows these pointers, so both lists must outlive the call; the callers
    // pass strings from the static TData.
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    op.fFlags = kFlags;
    SHFileOperationA(&op);
    return op.fAnyOperationsAborted == 0;
}

template <typename F>
void Measure(benchmark::State& state, bool big, const std::string& folder, std::size_t bytes, F&& copy)
{
    // Fetched before the loop, so making the files is never timed.
    TData& d = Data(big);
    if (!d.error.empty()) {
        state.SkipWithError(d.error.c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        FreshFolder(folder);
        state.ResumeTiming();
        if (!copy()) {
            state.SkipWithError("copy failed");
            // The library requires leaving the loop after SkipWithError.
            break;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    std::error_code ec;
    // Frees the disk space for the next benchmark, which may use another target folder.
    fs::remove_all(folder, ec);
}

void BM_BigFile_Cp(benchmark::State& state)
{
    const std::string folder = Data(true).prefix.DriveC() + "/bigcp";
    Measure(state, true, folder, kBigSize, [&] { return RunCp({Data(true).bigSource, folder + "/big.bin"}); });
}

void BM_BigFile_CpFlush(benchmark::State& state)
{
    const std::string folder = Data(true).prefix.DriveC() + "/bigcp";
    Measure(state, true, folder, kBigSize, [&] { return RunCpFlush({Data(true).bigSource, folder + "/big.bin"}, folder); });
}

void BM_BigFile_Shell(benchmark::State& state)
{
    // This folder must be the host path of the C:\bigcopy named in bigTo; otherwise FreshFolder
    // would empty a folder that the copy does not use.
    Measure(state, true, Data(true).prefix.DriveC() + "/bigcopy", kBigSize,
            [] { return RunShellCopy(Data(true).bigFrom, Data(true).bigTo); });
}

void BM_BigFile_Copy(benchmark::State& state)
{
    // Must stay in scope until Measure returns, so that it covers every round.
    const hostfile_testing::TScopedNoFlush noFlush;
    Measure(state, true, Data(true).prefix.DriveC() + "/bigcopy", kBigSize,
            [] { return RunShellCopy(Data(true).bigFrom, Data(true).bigTo); });
}

void BM_SmallFiles_Cp(benchmark::State& state)
{
    const std::string folder = Data(false).prefix.DriveC() + "/smallcp";
    std::vector<std::string> args = Data(false).smallSources;
    // cp takes its last argument as the target, so the folder goes after the 5,000 sources.
    args.push_back(folder);
    Measure(state, false, folder, kSmallCount * kSmallSize, [&] { return RunCp(args); });
}

void BM_SmallFiles_CpFlush(benchmark::State& state)
{
    const std::string folder = Data(false).prefix.DriveC() + "/smallcp";
    std::vector<std::string> args = Data(false).smallSources;
    args.push_back(folder);
    Measure(state, false, folder, kSmallCount * kSmallSize, [&] { return RunCpFlush(args, folder); });
}

void BM_SmallFiles_Shell(benchmark::State& state)
{
    Measure(state, false, Data(false).prefix.DriveC() + "/smallcopy", kSmallCount * kSmallSize,
            [] { return RunShellCopy(Data(false).smallFrom, Data(false).smallTo); });
}

void BM_SmallFiles_Copy(benchmark::State& state)
{
    const hostfile_testing::TScopedNoFlush noFlush;
    Measure(state, false, Data(false).prefix.DriveC() + "/smallcopy", kSmallCount * kSmallSize,
            [] { return RunShellCopy(Data(false).smallFrom, Data(false).smallTo); });
}

// Real time is needed because cp works in a child process, whose CPU time is not counted as this
// one's. The function names matter too: PrintRatios rebuilds them from their parts to find the
// times.
BENCHMARK(BM_BigFile_Cp)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BigFile_Copy)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BigFile_CpFlush)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BigFile_Shell)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_SmallFiles_Cp)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SmallFiles_Copy)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SmallFiles_CpFlush)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SmallFiles_Shell)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Keeps the real time of every repetition to compare the two copies at the
// end, by their medians and by their best rounds (the least disturbed by
// anything else running on the machine).
class TRatioReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repetitions also produce aggregate rows such as mean and median; only the iteration
            // rows are kept. The adjusted time is per iteration, so each value stored is the
            // average over one repetition's copies.
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                times_[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
    }

    void PrintRatios() const
    {
        // Each pair sets like against like: both without a flush, or both with one.
        const std::pair<const char*, const char*> pairs[] = {{"Copy", "Cp"}, {"Shell", "CpFlush"}};
        for (const char* what : {"BigFile", "SmallFiles"}) {
            for (const auto& [ours, theirs] : pairs) {
                const auto cp = times_.find(std::string("BM_") + what + "_" + theirs);
                const auto shell = times_.find(std::string("BM_") + what + "_" + ours);
                // A benchmark that was filtered out or failed in every repetition has no entry. An
                // entry that exists holds at least one time, which Median and Best rely on.
                if (cp == times_.end() || shell == times_.end())
                    continue;
                // Both sides copy the same bytes, so the throughput ratio is the inverse of the
                // time ratio: cp at 600 ms and the shell copy at 500 ms print 1.20, and above 1
                // the shell copy is faster.
                std::printf("%s: %s throughput / %s throughput = %.2f (medians), %.2f (best rounds)\n", what, ours,
                            theirs, Median(cp->second) / Median(shell->second), Best(cp->second) / Best(shell->second));
            }
        }
    }

private:
    // Takes a copy because it sorts. Five times give the third smallest; four times such as 1, 2,
    // 4, 8 give (2 + 4) / 2 = 3.
    static double Median(std::vector<double> v)
    {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }
    static double Best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

    std::map<std::string, std::vector<double>> times_;
};

} // namespace

int main(int argc, char** argv)
{
    // Several rounds of each, in random order, so that a load that comes
    // and goes falls on both copies alike.
    std::vector<std::string> defaults = {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true"};
    std::vector<char*> args(argv, argv + argc);
    for (auto& flag : defaults) {
        // Only the part before the equals sign is compared, so --benchmark_repetitions=3 on the
        // command line suppresses the default of 5.
        const std::string name = flag.substr(0, flag.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given |= std::string(argv[i]).rfind(name, 0) == 0;
        if (!given)
            args.insert(args.begin() + 1, flag.data());
    }
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Output to a file or pipe keeps the table but drops the colour codes.
    TRatioReporter reporter(::isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Defaults
                                                   : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
