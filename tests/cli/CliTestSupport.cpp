/*
 * Sets up an old installation inside a prefix and lets a test run the tool on it and look at what
 * is left on disk. The constructor writes the list and its files, MakeUsers adds the folders a run
 * can copy into, and RunTool hands the description made by ToolRun to RunChild. Report, Trashed,
 * ListedProjects and Snapshot read the disk again at each call, so their order relative to a run
 * decides what they show.
 */
#include "CliTestSupport.h"

#include "cli/CliHost.h"

#include "platform/AnsiString.h"
#include "platform/IniFile.h"
#include "store/ZPelmorProject.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Paths in UTF-8 on both systems, as the helpers of the prefixes take them.
fs::path Native(const std::string& utf8)
{
    // Going through char8_t makes the path take the bytes as UTF-8. From a plain std::string,
    // Windows would read them in the active code page and garble names such as 経理データ.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const fs::path& path)
{
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string ProjectFile(const std::string& name)
{
    return ProjectFileHeader + "\r\n[Project]\r\nName=" + Ansi(name) + "\r\nVersion=1\r\n";
}

} // namespace

const std::vector<TOldFile>& OldFiles()
{
    // Daily.upd gives its length, 7, because its bytes hold a NUL: built from the bare literal,
    // the string would end after "upd".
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

// Members are initialised in the order of their declaration, so prefix has to stay declared before
// home and reportFile, which are derived from it.
TCliFixture::TCliFixture() : home(ToolHome(prefix)), reportFile(prefix.Root() + "/report.json")
{
    // The keys go through Tool because the tool's process reads them, while Put places the file by
    // its path in the prefix. Both values occur: 1 for two projects, 0 for Photos.
    Put(kOriginList, ListFileHeader + "\r\n[Lists]\r\n" + Ansi(Tool(kOld + "Daily.prj")) + "=1\r\n" +
                         Ansi(Tool(kOld + "経理データ.prj")) + "=1\r\n" + Ansi(Tool(kOld + "Photos.prj")) + "=0\r\n");
    for (const TOldFile& file : OldFiles())
        Put(kOld + file.name, file.bytes);
}

std::string TCliFixture::Tool(const std::string& windowsPath) const
{
    return ToolPathOf(prefix, windowsPath);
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
    // Only the folders down to Roaming are made; the Pelmor folder that UserTarget names is not
    // there yet.
    for (const std::string& name : names)
        MakeHostDirs(Host("C:\\users\\" + name + "\\AppData\\Roaming"));
}

TChildRun TCliFixture::ToolRun(std::vector<std::string> args) const
{
    // A name with nullopt is taken out of the child's environment. An inherited XDG_DATA_HOME
    // would otherwise move the trash away from the folder under home that Trashed reads.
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
    // With the error code, a trash folder that does not exist gives an empty list instead of an
    // exception.
    for (const auto& entry : fs::directory_iterator(Native(home + "/.local/share/Trash/files"), ec))
        names.push_back(Utf8(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

std::map<std::string, std::string> TCliFixture::Snapshot() const
{
    std::map<std::string, std::string> entries;
    for (const std::string& root : {prefix.DriveC(), home}) {
        for (const auto& entry : fs::recursive_directory_iterator(Native(root))) {
            const std::string path = Utf8(entry.path());
            std::string state = EntryState(entry);
            // is_regular_file follows links, so links are ruled out first and keep just the state
            // EntryState gives them.
            if (!entry.is_symlink() && entry.is_regular_file())
                state += " " + ReadHostFile(path);
            entries[path] = state;
        }
    }
    return entries;
}

std::vector<std::string> TCliFixture::ListedProjects(const std::string& targetFolder) const
{
    std::vector<AnsiString> keys;
    // The file name is simply appended, so targetFolder must end in a backslash, as UserTarget's
    // result does.
    TIniFile(*Utf8ToAnsi(targetFolder + "_pelmor.prj")).ReadSection(ListsSection, keys);
    std::vector<std::string> listed;
    for (const AnsiString& key : keys)
        listed.push_back(AnsiToUtf8Lenient(key));
    return listed;
}

std::vector<std::string> Differences(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after)
{
    // The first pass finds changed and removed paths, the second added ones, so no path comes
    // twice. From {a:1, b:2} to {a:1, b:3, c:4} the result is b, c.
    std::vector<std::string> differ;
    for (const auto& [path, state] : before)
        if (const auto it = after.find(path); it == after.end() || it->second != state)
            differ.push_back(path);
    for (const auto& [path, state] : after)
        if (!before.count(path))
            differ.push_back(path);
    return differ;
}
