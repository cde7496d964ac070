// A whole migration, run once for every call by which it changes a file,
// with that one call failing (EIO or ENOSPC, once or from then on). After
// every run, whatever failed:
//   - each origin file is in its place, unchanged, or a byte-identical copy
//     is at its own target and the original is in the trash with a record
//     that names it (or, where there is no trash, was deleted for good on
//     the user's own Yes);
//   - no target holds anything but its origin's bytes (or what it held);
//   - the target list names only projects that are there whole;
//   - "done" is said only of a complete migration.

#include "host/HostCalls.h"
#include "migration/MigrationRun.h"
#include "platform/IniFile.h"
#include "platform/WinPath.h"
#include "store/ZPelmorProject.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using hostfile::sys::TCall;

const AnsiString kOrigin = "C:\\Program Files\\Pelmor\\";
const AnsiString kTarget = "C:\\users\\u\\AppData\\Roaming\\Pelmor";

struct TScenario {
    const char* name;
    friend void PrintTo(const TScenario& s, std::ostream* os) { *os << s.name; }
    bool deleteOriginals = false;
    bool targetFolderExists = true;   // else the copy makes it, after asking
    bool leftoverTarget = false;      // an old a.log at the target, replaced after Yes
    bool listedAlready = false;       // the target list names a project, re-saved on registration
    bool noTrash = false;             // nothing can go to the trash: deleted for good after Yes
};

// Answers as a user who wants the migration: Yes, OK, replace, make the
// folder, and delete for good only where the scenario says so. Remembers
// what the user was told and asked.
class TWillingUser : public IDialogs {
public:
    explicit TWillingUser(bool deleteForGood) : installed_(*this), deleteForGood_(deleteForGood) {}

    int MessageBox(HWND, const AnsiString& text, const AnsiString&, unsigned style) override
    {
        told.push_back(text);
        return (style & 0x0F) == MB_YESNO ? IDYES : IDOK;
    }
    bool InputQuery(const AnsiString& caption, const AnsiString&, AnsiString&, std::size_t) override
    {
        throw EDialogUnavailable(caption);
    }
    std::optional<AnsiString> OpenFile(const TOpenFileRequest&) override { return std::nullopt; }
    TReplaceAnswer ConfirmReplace(HWND, const AnsiString&, const AnsiString&) override { return TReplaceAnswer::Yes; }
    bool ConfirmMakeDir(HWND, const AnsiString&) override { return true; }
    bool ConfirmDeleteForGood(HWND, const AnsiString& file) override
    {
        deletedForGood.insert(file);
        return deleteForGood_;
    }
    void ProgressBegin(HWND, const AnsiString&, std::size_t) override {}
    bool ProgressStep(const AnsiString&) override { return true; }
    void ProgressEnd() override {}

    std::vector<AnsiString> told;
    std::set<AnsiString> deletedForGood;   // asked about, answered as the scenario says

private:
    TScopedDialogs installed_;
    bool deleteForGood_;
};

// Fails call number `at` (counting from 1), and with `sticky` every call
// after it too; counts the calls in any case.
struct TFault {
    long at = 0;   // 0: none
    int error = EIO;
    bool sticky = false;
};

struct TRunResult {
    long calls = 0;
    std::vector<std::string> broken;   // the invariants that did not hold
};

std::string Unescaped(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The trash as the desktop would see it: original path -> content, for
// every file whose record is whole and names where it came from.
std::map<std::string, std::string> Restorable(const std::string& home)
{
    std::map<std::string, std::string> files;
    const std::string trash = home + "/.local/share/Trash";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(trash + "/info", ec)) {
        const std::string record = ReadHostFile(entry.path().string());
        const std::string name = entry.path().stem().string();
        std::istringstream lines(record);
        std::string header;
        std::string path;
        std::string date;
        std::getline(lines, header);
        std::getline(lines, path);
        std::getline(lines, date);
        if (header != "[Trash Info]" || path.rfind("Path=", 0) != 0 || date.rfind("DeletionDate=", 0) != 0 ||
            date.size() != 32 || record.back() != '\n')
            continue;
        if (HostExists(trash + "/files/" + name))
            files[Unescaped(path.substr(5))] = ReadHostFile(trash + "/files/" + name);
    }
    return files;
}

// Where the runs' files go: a memory file system when there is one, since
// a few thousand migrations on a disk spend most of their time waiting for
// it; the calls and their failures are the same there.
std::string ScratchBase()
{
    struct stat st {};
    if (::stat("/dev/shm", &st) == 0 && S_ISDIR(st.st_mode) && ::access("/dev/shm", W_OK) == 0)
        return "/dev/shm";
    return fs::temp_directory_path().string();
}

// HOME set to a folder of the prefix for its lifetime, so the trash is on
// the same file system as the origins, as a user's usually is.
class TScopedHome {
public:
    explicit TScopedHome(const std::string& home)
    {
        if (const char* old = std::getenv("HOME"))
            old_ = old;
        if (const char* xdg = std::getenv("XDG_DATA_HOME"))
            oldXdg_ = xdg;
        MakeHostDirs(home);
        ::setenv("HOME", home.c_str(), 1);
        ::unsetenv("XDG_DATA_HOME");
    }
    ~TScopedHome()
    {
        if (old_)
            ::setenv("HOME", old_->c_str(), 1);
        if (oldXdg_)
            ::setenv("XDG_DATA_HOME", oldXdg_->c_str(), 1);
    }
    TScopedHome(const TScopedHome&) = delete;
    TScopedHome& operator=(const TScopedHome&) = delete;

private:
    std::optional<std::string> old_;
    std::optional<std::string> oldXdg_;
};

class TMigrationUnderFaults {
public:
    TMigrationUnderFaults(const TScenario& scenario, const TFault& fault)
        : scenario_(scenario), fault_(fault), prefix_(ScratchBase()), home_(prefix_.Root() + "/home"), scopedHome_(home_)
    {
        Origin("a.prj", "[Project]\r\nName=Alpha\r\n");
        Origin("a.upd", std::string("upd\0bytes\xFF", 10));
        Origin("a.log", std::string(300 * 1024, 'l'));
        Origin(Ansi("表.prj"), "[Project]\r\nName=" + Ansi("表") + "\r\n");
        Origin(Ansi("表.tbl"), "table");
        Origin("c.prj", "[Project]\r\nName=Gamma\r\n");
        for (const char* name : {"a.prj", "表.prj", "c.prj"})
            rows_.push_back({kOrigin + Ansi(name), kTarget + "\\" + Ansi(name)});
        if (scenario.targetFolderExists)
            MakeHostDirs(Host(kTarget));
        if (scenario.leftoverTarget)
            Put(kTarget + "\\a.log", "an old log");
        if (scenario.listedAlready) {
            Put(kTarget + "\\old.prj", "[Project]\r\nName=Old\r\n");
            Put(kTarget + "\\_pelmor.prj", "[Lists]\r\n" + kTarget + "\\old.prj=1\r\n");
        }
        if (scenario.noTrash)
            WriteHostFile(home_ + "/.local/share/Trash", "not a folder");
    }

    TRunResult Run()
    {
        TWillingUser user(scenario_.noTrash);
        TFileOperation floOpe;
        floOpe.SetOptions({fofMultiDestFiles, fofSilent, fofAllowUndo, fofFilesOnly});
        bool ended = false;
        TRunResult result;
        {
            // The flushes are counted and failed like any call, but need not
            // reach the disk thousands of times.
            hostfile_testing::TScopedNoFlush noFlush;
            hostfile_testing::TScopedFaults faults([&](TCall, const char*) {
                ++result.calls;
                const bool fails = fault_.at > 0 && (result.calls == fault_.at || (fault_.sticky && result.calls > fault_.at));
                return fails ? fault_.error : 0;
            });
            try {
                RunMigration({rows_, kTarget, scenario_.deleteOriginals, &floOpe, nullptr, [&] { ended = true; }});
            } catch (const std::exception&) {
                // Shown by the central error display; the run stopped there.
            }
        }
        Check(user, ended, result.broken);
        return result;
    }

private:
    std::string Host(const AnsiString& windowsPath) const { return *winpath::ToHostPath(windowsPath); }
    void Put(const AnsiString& windowsPath, const std::string& bytes) const
    {
        WriteHostFile(prefix_.HostOfC(*AnsiToUtf8(windowsPath)), bytes);
    }
    void Origin(const AnsiString& name, const std::string& bytes)
    {
        Put(kOrigin + name, bytes);
        originals_[name] = bytes;
    }

    void Check(const TWillingUser& user, bool ended, std::vector<std::string>& broken) const
    {
        const auto restorable = Restorable(home_);
        bool allCopied = true;
        for (const auto& [name, bytes] : originals_) {
            const std::string origin = Host(kOrigin + name);
            const std::string target = Host(kTarget + "\\" + name);
            const bool copied = HostExists(target) && ReadHostFile(target) == bytes;
            allCopied = allCopied && copied;
            if (HostExists(origin)) {
                if (ReadHostFile(origin) != bytes)
                    broken.push_back("origin changed: " + origin);
                continue;
            }
            if (!copied)
                broken.push_back("origin gone without a whole copy: " + origin);
            const auto trashed = restorable.find(fs::canonical(fs::path(origin).parent_path()).string() + "/" +
                                                 fs::path(origin).filename().string());
            const bool inTrash = trashed != restorable.end() && trashed->second == bytes;
            const bool forGood = scenario_.noTrash && user.deletedForGood.count(kOrigin + name);
            if (!inTrash && !forGood)
                broken.push_back("origin neither restorable from the trash nor deleted on Yes: " + origin);
        }
        for (const auto& [name, bytes] : originals_) {
            const std::string target = Host(kTarget + "\\" + name);
            if (!HostExists(target))
                continue;
            const std::string now = ReadHostFile(target);
            const bool old = scenario_.leftoverTarget && name == "a.log" && now == "an old log";
            if (now != bytes && !old)
                broken.push_back("partial or foreign target: " + target);
        }
        std::vector<AnsiString> keys;
        const AnsiString list = kTarget + "\\" + ProjectListFileName;
        TIniFile(list).ReadSection(ListsSection, keys);
        for (const AnsiString& key : keys) {
            const bool old = scenario_.listedAlready && key == kTarget + "\\old.prj";
            const AnsiString name = ExtractFileName(key);
            const bool whole = originals_.count(name) && FileExists(key) && ReadHostFile(Host(key)) == originals_.at(name);
            if (!old && !whole)
                broken.push_back("the list names what is not there whole: " + *AnsiToUtf8(key));
        }
        if (scenario_.listedAlready) {
            const std::string old = ReadHostFile(Host(kTarget + "\\old.prj"));
            if (old.find("[Project]") != 0 || old.find("Name=Old\r\n") == std::string::npos)
                broken.push_back("a listed project was damaged");
        }
        bool saidDone = false;
        for (const AnsiString& text : user.told)
            saidDone = saidDone || text.rfind(Ansi("移行が完了しました"), 0) == 0;
        if (saidDone) {
            const std::string log = HostExists(Host(kTarget + "\\tarvex.txt")) ? ReadHostFile(Host(kTarget + "\\tarvex.txt")) : "";
            if (!allCopied || keys.size() < rows_.size() || log.empty() || !ended)
                broken.push_back("done was said of an incomplete migration");
            for (const std::string& origin : Listed(log, "以下のファイルを削除しました。"))
                if (HostExists(Host(origin)))
                    broken.push_back("the log says deleted, but the original is in its place: " + origin);
            for (const std::string& origin : Listed(log, "以下のファイルは削除できなかったため，元の場所に残っています。"))
                if (!HostExists(Host(origin)))
                    broken.push_back("the log says it stayed, but the original is gone: " + origin);
        }
    }

    // The originals that the log lists under a heading (given in UTF-8).
    static std::vector<std::string> Listed(const std::string& log, const char* heading)
    {
        std::vector<std::string> paths;
        const std::size_t at = log.find(Ansi(heading) + "\r\n");
        if (at == std::string::npos)
            return paths;
        std::istringstream lines(log.substr(at + Ansi(heading).size() + 2));
        std::string line;
        while (std::getline(lines, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty())
                continue;
            if (line.rfind(kOrigin, 0) != 0)
                break;   // the next heading, or the last line
            paths.push_back(line);
        }
        return paths;
    }

    TScenario scenario_;
    TFault fault_;
    TTempPrefix prefix_;
    std::string home_;
    TScopedHome scopedHome_;
    MigrationPlan rows_;
    std::map<AnsiString, std::string> originals_;
};

class FaultInjectionTest : public testing::TestWithParam<TScenario> {};

TEST_P(FaultInjectionTest, EveryFaultPointKeepsEveryFileSafe)
{
    const TScenario& scenario = GetParam();
    // Without a fault the migration is complete, and every call is counted.
    const TRunResult clean = TMigrationUnderFaults(scenario, {}).Run();
    ASSERT_TRUE(clean.broken.empty()) << clean.broken.front();
    ASSERT_GT(clean.calls, 10);

    int runs = 0;
    int brokenRuns = 0;
    for (long at = 1; at <= clean.calls; ++at) {
        for (const int error : {EIO, ENOSPC}) {
            for (const bool sticky : {false, true}) {
                const TRunResult run = TMigrationUnderFaults(scenario, {at, error, sticky}).Run();
                ++runs;
                if (!run.broken.empty()) {
                    ++brokenRuns;
                    ADD_FAILURE() << "call " << at << " of " << clean.calls << " failing with "
                                  << (error == EIO ? "EIO" : "ENOSPC") << (sticky ? " from then on" : " once")
                                  << ": " << run.broken.front();
                }
            }
        }
    }
    std::cout << "[ figures  ] " << scenario.name << ": " << clean.calls << " fault points, " << runs
              << " runs, " << brokenRuns << " broke an invariant\n";
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, FaultInjectionTest,
    testing::Values(TScenario{.name = "DeleteTicked", .deleteOriginals = true},
                    TScenario{.name = "DeleteNotTicked"},
                    TScenario{.name = "TargetFolderMade", .deleteOriginals = true, .targetFolderExists = false},
                    TScenario{.name = "LeftoverReplaced", .deleteOriginals = true, .leftoverTarget = true},
                    TScenario{.name = "ListNamesProjects", .deleteOriginals = true, .listedAlready = true},
                    TScenario{.name = "DeletedForGoodOnYes", .deleteOriginals = true, .noTrash = true}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
