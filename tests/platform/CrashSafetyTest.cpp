// Sudden death and a full disk lose nothing: a settings file or a copied
// file is always either the old one or the whole new one.

#include "platform/IniFile.h"
#include "platform/ShellFileOperation.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Runs body in a child process and gives its exit status (0 = all well).
int InChild(const std::function<int()>& body)
{
    // The child works on a copy of the parent's memory, so nothing it changes is seen here and
    // only the exit status comes back. _exit ends it without running the exit handlers or flushing
    // the stdio buffers it inherited.
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    waitpid(pid, &status, 0);
    // Death by signal n is reported as 128 + n, so SIGKILL (9) gives 137, which can't be mistaken
    // for the small codes the bodies return.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Names in a folder that none of our writers leaves behind when it dies:
// everything but the expected files and our hidden temporary files.
std::set<std::string> Strays(const std::string& folder, const std::set<std::string>& expected)
{
    std::set<std::string> strays;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        // Both marks are required: a leading dot and ".pelmor-tmp-" later in the name. A hidden
        // file of another kind still counts as a stray.
        const bool ourTemp = name[0] == '.' && name.find(".pelmor-tmp-") != std::string::npos;
        if (!expected.count(name) && !ourTemp)
            strays.insert(name);
    }
    return strays;
}

// Write i of the sequence: values of varying length, keys that come back,
// and new sections now and then.
void Step(TIniFile& ini, int i)
{
    // Write 149 goes to S4, 150 to S1 and 154 to S5, the first section beyond the starting five.
    // Within a block of 150 writes a section and key pair returns after 85 writes, which replaces
    // an entry instead of adding one.
    const std::string section = std::string("S").append(std::to_string(i % 5 + i / 150));
    const std::string key = std::string("k").append(std::to_string(i % 17));
    // The value depends on i alone, so a replay repeats it exactly: write 1 gives 131 times "b"
    // and then "1". The number at the end makes each write's value different, so the states before
    // and after a write can be told apart.
    const std::string value = std::string(static_cast<std::size_t>((i * 131) % 900), static_cast<char>('a' + i % 26)) +
                              std::to_string(i);
    ini.WriteString(section, key, value);
}

TEST(CrashSafety, AKilledSettingsWriterLeavesTheOldOrTheNewFile)
{
    TTempPrefix prefix;
    MakeHostDirs(prefix.HostOfC("C:\\cfg"));
    const std::string host = prefix.HostOfC("C:\\cfg\\_pelmor.prj");
    const std::string initial = ";header\r\n\r\n[Lists]\r\nC:\\a.prj=1\r\n";
    // A shared mapping stays common to both processes after fork and outlives the child. An
    // ordinary variable would be copied, and the parent would still read 0.
    auto* done = static_cast<std::atomic<int>*>(
        mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);

    std::mt19937 random(20261215);
    for (int round = 0; round < 40; ++round) {
        // The file and the counter go back to their starting state before the fork, because the
        // replay below starts from the same text and counts from 0.
        WriteHostFile(host, initial);
        done->store(0);
        const pid_t pid = fork();
        if (pid == 0) {
            TIniFile ini("C:\\cfg\\_pelmor.prj");
            for (int i = 0;; ++i) {
                Step(ini, i);
                // Counted only once the write has returned. If the kill falls between write 5 and
                // this store, the counter says 5 and the file already holds write 5, which the
                // "after" state covers.
                done->store(i + 1);
            }
        }
        // Waits 1 to just under 31 ms, so the kill falls at varying points of the sequence.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + random() % 30000));
        kill(pid, SIGKILL);
        // Once the child is reaped it can no longer touch the file or the counter, so both can be
        // read from here on.
        waitpid(pid, nullptr, 0);

        // Replay the same writes on a scratch file: the file must be the
        // state after the last finished write or after the one under way.
        const int finished = done->load();
        WriteHostFile(prefix.HostOfC("C:\\cfg\\replay.prj"), initial);
        TIniFile replay("C:\\cfg\\replay.prj");
        for (int i = 0; i < finished; ++i)
            Step(replay, i);
        const std::string before = ReadHostFile(prefix.HostOfC("C:\\cfg\\replay.prj"));
        // Writes 0 to finished - 1 are counted as done, so the one under way has the index
        // finished.
        Step(replay, finished);
        const std::string after = ReadHostFile(prefix.HostOfC("C:\\cfg\\replay.prj"));
        const std::string actual = ReadHostFile(host);
        ASSERT_TRUE(actual == before || actual == after) << "round " << round << " after " << finished << " writes";

        std::vector<AnsiString> keys;
        // Step writes only to sections named "S" and a number, so the entry in Lists must come
        // through each round unchanged.
        TIniFile("C:\\cfg\\_pelmor.prj").ReadSection("Lists", keys);
        EXPECT_EQ(keys, std::vector<AnsiString> {"C:\\a.prj"});
        EXPECT_TRUE(Strays(prefix.HostOfC("C:\\cfg"), {"_pelmor.prj", "replay.prj"}).empty());
    }
    munmap(done, sizeof(std::atomic<int>));
}

std::string Pattern(char seed, std::size_t size)
{
    // The same seed and size give the same bytes. Different seeds give different contents, so a
    // target mixed from two sources matches neither.
    std::string bytes(size, '\0');
    std::mt19937 random(static_cast<unsigned>(seed));
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST(CrashSafety, AKilledCopyLeavesEachTargetOldOrWhole)
{
    TTempPrefix prefix;
    const std::string a = Pattern('a', 3 << 20);
    // The sources also differ in length, so a longer target overwritten in place without being cut
    // would show.
    const std::string b = Pattern('b', (3 << 20) + 12345);
    const std::string old = "old settings";
    const std::vector<std::string> names = {"x.prj", "x.log", "y.prj"};
    for (const std::string& name : names) {
        WriteHostFile(prefix.HostOfC("C:\\A\\" + name), a);
        WriteHostFile(prefix.HostOfC("C:\\B\\" + name), b);
        WriteHostFile(prefix.HostOfC("C:\\T\\" + name), old);
    }
    // Builds the list form the file operation reads: each path ends with a zero and one more zero
    // ends the list, as in "C:\A\x.prj", 0, "C:\A\x.log", 0, "C:\A\y.prj", 0, 0.
    auto joined = [&](const std::string& folder) {
        std::string list;
        for (const std::string& name : names)
            list += folder + "\\" + name + '\0';
        return list + '\0';
    };
    const std::string fromA = joined("C:\\A");
    const std::string fromB = joined("C:\\B");
    const std::string to = joined("C:\\T");

    std::mt19937 random(1215);
    for (int round = 0; round < 25; ++round) {
        const pid_t pid = fork();
        if (pid == 0) {
            for (int i = 0;; ++i) {
                SHFILEOPSTRUCTA op;
                op.wFunc = FO_COPY;
                // Even passes copy from A and odd ones from B, so the targets keep changing
                // however late the kill comes.
                op.pFrom = (i % 2 ? fromB : fromA).c_str();
                op.pTo = to.c_str();
                // With FOF_MULTIDESTFILES the target list names one file for each source, in the
                // same order.
                op.fFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_NOERRORUI;
                if (SHFileOperationA(&op) != 0)
                    _exit(3);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        // A child that left through _exit(3) is not marked as signaled, even though kill was
        // called on it afterwards.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the copy failed on its own";
        for (const std::string& name : names) {
            const std::string content = ReadHostFile(prefix.HostOfC("C:\\T\\" + name));
            // Each target is judged by itself, since a kill between two files leaves them from
            // different passes. The targets aren't reset between rounds, so "old" remains only
            // until a first copy has replaced it.
            EXPECT_TRUE(content == old || content == a || content == b)
                << name << " holds " << content.size() << " bytes in round " << round;
        }
        EXPECT_TRUE(Strays(prefix.HostOfC("C:\\T"), {names.begin(), names.end()}).empty());
    }
}

// A full disk, as a file size limit of 32 KiB stands for it.
int WithFileSizeLimit(const std::function<int()>& body)
{
    return InChild([&] {
        // By default SIGXFSZ kills the process at the limit. When it is ignored, the write fails
        // with an error that the code under test can handle.
        signal(SIGXFSZ, SIG_IGN);
        // The limit stays with the process, which is why it is set in a child and not in the test
        // program itself.
        const rlimit limit {32 << 10, 32 << 10};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return 10;
        return body();
    });
}

TEST(CrashSafety, AFullDiskFailsASettingsWriteAndKeepsTheOldFile)
{
    TTempPrefix prefix;
    const std::string before = "[Lists]\r\nC:\\a.prj=1\r\n";
    WriteHostFile(prefix.HostOfC("C:\\cfg\\_pelmor.prj"), before);
    const int status = WithFileSizeLimit([&] {
        try {
            // The value alone is 102,400 bytes against a limit of 32,768. Exit status 0 means the
            // expected message, 2 another message and 1 no exception.
            TIniFile("C:\\cfg\\_pelmor.prj").WriteString("Lists", "C:\\b.prj", std::string(100 << 10, 'x'));
        } catch (const EIniFileException& e) {
            return std::string(e.what()) == "C:\\cfg\\_pelmor.prj" + Ansi(" に書き込めません") ? 0 : 2;
        }
        return 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\cfg\\_pelmor.prj")), before);
    EXPECT_TRUE(Strays(prefix.HostOfC("C:\\cfg"), {"_pelmor.prj"}).empty());
    // Strays passes over our temporary files, so the folder's entry is also looked at directly.
    EXPECT_EQ(fs::directory_iterator(prefix.HostOfC("C:\\cfg"))->path().filename(), "_pelmor.prj");
}

TEST(CrashSafety, AFullDiskAbortsACopyAndKeepsTheOldTarget)
{
    TTempPrefix prefix;
    // Written by the parent before the limit applies, so only the copy can fail.
    WriteHostFile(prefix.HostOfC("C:\\A\\big.prj"), Pattern('c', 100 << 10));
    WriteHostFile(prefix.HostOfC("C:\\T\\big.prj"), "old");
    const std::string from = std::string("C:\\A\\big.prj") + '\0' + '\0';
    const std::string to = std::string("C:\\T\\big.prj") + '\0' + '\0';
    const int status = WithFileSizeLimit([&] {
        SHFILEOPSTRUCTA op;
        op.wFunc = FO_COPY;
        op.pFrom = from.c_str();
        op.pTo = to.c_str();
        op.fFlags = FOF_MULTIDESTFILES | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
        // Judged inside the child, because the parent never sees its op. Both a nonzero result and
        // the aborted flag are needed for 0.
        return SHFileOperationA(&op) != 0 && op.fAnyOperationsAborted ? 0 : 1;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ReadHostFile(prefix.HostOfC("C:\\T\\big.prj")), "old");
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(prefix.HostOfC("C:\\T")))
        ++entries;
    EXPECT_EQ(entries, 1);   // no temporary file left either
}

} // namespace
