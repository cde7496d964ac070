#include "CliTestSupport.h"

#include "platform/AnsiString.h"
#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

std::string ProjectFile(const std::string& name)
{
    return ProjectFileHeader + "\r\n[Project]\r\nName=" + Ansi(name) + "\r\nVersion=1\r\n";
}

} // namespace

const std::vector<TOldFile>& OldFiles()
{
    static const std::vector<TOldFile> files = {
        {"Daily.prj", ProjectFile("Daily")},
        {"Daily.upd", std::string("upd\0\xFF\r\n", 7)},
        {"Daily.log", "log of Daily\r\n"},
        {"経理データ.prj", ProjectFile("経理データ")},
        {"経理データ.tbl", "table of the accounts"},
        {"Photos.prj", ProjectFile("Photos")},
        {"Photos.tat", "timestamps"},
    };
    return files;
}

std::string UserTarget(const std::string& user)
{
    return "C:\\users\\" + user + "\\AppData\\Roaming\\Pelmor\\";
}

TCliFixture::TCliFixture() : home(prefix.Root() + "/home"), reportFile(prefix.Root() + "/report.json")
{
    MakeHostDirs(home);
    Put(kOriginList, ListFileHeader + "\r\n[Lists]\r\n" + Ansi(kOld + "Daily.prj") + "=1\r\n" +
                         Ansi(kOld + "経理データ.prj") + "=1\r\n" + Ansi(kOld + "Photos.prj") + "=0\r\n");
    for (const TOldFile& file : OldFiles())
        Put(kOld + file.name, file.bytes);
}

void TCliFixture::Put(const std::string& windowsPath, const std::string& bytes) const
{
    WriteHostFile(Host(windowsPath), bytes);
}

std::string TCliFixture::Read(const std::string& windowsPath) const
{
    return ReadHostFile(Host(windowsPath));
}

bool TCliFixture::Exists(const std::string& windowsPath) const
{
    return HostExists(Host(windowsPath));
}

void TCliFixture::MakeUsers(const std::vector<std::string>& names) const
{
    for (const std::string& name : names)
        MakeHostDirs(Host("C:\\users\\" + name + "\\AppData\\Roaming"));
}

TChildRun TCliFixture::ToolRun(std::vector<std::string> args) const
{
    return {PELMOR_CLI,
            std::move(args),
            {{"WINEPREFIX", prefix.Root()}, {"HOME", home}, {"XDG_DATA_HOME", std::nullopt}, {"XDG_CONFIG_HOME", std::nullopt}},
            std::nullopt,
            std::nullopt};
}

TChildResult TCliFixture::RunTool(std::vector<std::string> args, std::optional<uid_t> runAs) const
{
    TChildRun run = ToolRun(std::move(args));
    run.runAs = runAs;
    return RunChild(run);
}

nlohmann::json TCliFixture::Report() const
{
    return nlohmann::json::parse(ReadHostFile(reportFile));
}

std::vector<std::string> TCliFixture::Trashed() const
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home + "/.local/share/Trash/files", ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TCliFixture::Snapshot() const
{
    std::map<std::string, std::string> entries;
    for (const std::string& root : {prefix.DriveC(), home}) {
        for (const auto& entry : fs::recursive_directory_iterator(root)) {
            const std::string path = entry.path().string();
            struct stat st {};
            ::lstat(path.c_str(), &st);
            std::string state = std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
                                std::to_string(st.st_mtim.tv_nsec);
            if (entry.is_symlink())
                state += " -> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                state += " " + ReadHostFile(path);
            entries[path] = state;
        }
    }
    return entries;
}

std::vector<std::string> TCliFixture::ListedProjects(const std::string& targetFolder) const
{
    std::vector<AnsiString> keys;
    TIniFile(*Utf8ToAnsi(targetFolder + "_pelmor.prj")).ReadSection(ListsSection, keys);
    std::vector<std::string> listed;
    for (const AnsiString& key : keys)
        listed.push_back(AnsiToUtf8Lenient(key));
    return listed;
}

std::vector<std::string> Differences(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    std::vector<std::string> differ;
    for (const auto& [path, state] : before)
        if (const auto it = after.find(path); it == after.end() || it->second != state)
            differ.push_back(path);
    for (const auto& [path, state] : after)
        if (!before.count(path))
            differ.push_back(path);
    return differ;
}
