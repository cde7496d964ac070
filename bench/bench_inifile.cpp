// Reading a 1,000-entry project list one key at a time, as the project
// manager does, against one open, read and parse of the same file.
//
//   BM_ReadEveryKey           all 1,000 ReadBool calls on a file that has not
//                             changed for a while (the usual origin list)
//   BM_OneRead                one ReadBool: the per-call floor
//   BM_OpenReadParse          open, read and parse the file once
//   BM_ParseOnly              parse bytes already in memory
//   BM_ReadEveryKeyAfterWrite the 1,000 reads right after a write of the file,
//                             while the kept parse is checked against the bytes

#include "platform/IniFile.h"
#include "platform/IniParse.h"
#include "support/TempPrefix.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace {

class TListFile {
public:
    TListFile()
    {
        std::string text = ";Pelmor for Windows 9x/NT Initilization File\r\n\r\n[Lists]\r\n";
        for (int i = 1; i <= 1000; ++i) {
            char key[64];
            std::snprintf(key, sizeof key, "C:\\Program Files\\Pelmor\\project%04d.prj", i);
            keys.emplace_back(key);
            text += keys.back() + "=1\r\n";
        }
        WriteHostFile(host, text);
        // A list file that the user has not touched for a while.
        std::this_thread::sleep_for(inifile_testing::SettleTime() + std::chrono::milliseconds(100));
    }

    TTempPrefix prefix;
    const AnsiString name = "C:\\Program Files\\Pelmor\\_pelmor.prj";
    const std::string host = prefix.HostOfC("C:\\Program Files\\Pelmor\\_pelmor.prj");
    std::vector<AnsiString> keys;
};

TListFile& ListFile()
{
    static TListFile file;
    return file;
}

// Every key read one at a time, as the project manager reads them.
void ReadEveryKey(benchmark::State& state, const TListFile& file)
{
    int listed = 0;
    for (const AnsiString& key : file.keys)
        listed += TIniFile(file.name).ReadBool("Lists", key, false);
    if (listed != 1000)
        state.SkipWithError("a key was not read");
    benchmark::DoNotOptimize(listed);
}

void BM_ReadEveryKey(benchmark::State& state)
{
    const TListFile& file = ListFile();
    for (auto _ : state)
        ReadEveryKey(state, file);
    state.counters["reads"] = benchmark::Counter(1000.0 * static_cast<double>(state.iterations()),
                                                 benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadEveryKey)->Unit(benchmark::kMillisecond);

void BM_OneRead(benchmark::State& state)
{
    const TListFile& file = ListFile();
    const TIniFile ini(file.name);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.ReadBool("Lists", file.keys[500], false));
}
BENCHMARK(BM_OneRead)->Unit(benchmark::kMicrosecond);

void BM_OpenReadParse(benchmark::State& state)
{
    const TListFile& file = ListFile();
    for (auto _ : state) {
        const ini::TDocument doc(ReadHostFile(file.host));
        benchmark::DoNotOptimize(doc.Find("Lists", file.keys[999]));
    }
}
BENCHMARK(BM_OpenReadParse)->Unit(benchmark::kMicrosecond);

void BM_ParseOnly(benchmark::State& state)
{
    const TListFile& file = ListFile();
    const std::string bytes = ReadHostFile(file.host);
    for (auto _ : state) {
        const ini::TDocument doc(bytes);
        benchmark::DoNotOptimize(doc.Find("Lists", file.keys[999]));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMicrosecond);

// Last: it leaves the file freshly written.
void BM_ReadEveryKeyAfterWrite(benchmark::State& state)
{
    const TListFile& file = ListFile();
    for (auto _ : state) {
        state.PauseTiming();
        TIniFile(file.name).WriteBool("Lists", file.keys.front(), true);
        state.ResumeTiming();
        ReadEveryKey(state, file);
    }
}
BENCHMARK(BM_ReadEveryKeyAfterWrite)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
