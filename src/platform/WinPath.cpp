#include "platform/WinPath.h"

#include "platform/HostFile.h"

#include <dirent.h>
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

namespace winpath {

using hostfile::Join;

namespace {

std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    return "/";
}

std::optional<std::string> RealPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return std::nullopt;
    return std::string(resolved.get());
}

struct TDriveCache {
    std::string prefix;
    bool haveDevices = false;
    ino_t ino = 0;
    dev_t dev = 0;
    struct timespec mtime {};
    bool valid = false;
    TDriveTable table;
};

TDriveTable LoadDrives(const std::string& devices, bool haveDevices)
{
    TDriveTable table;
    if (!haveDevices) {
        table.roots['z' - 'a'] = "/";
        return table;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const std::string link = devices + "/" + letter + ":";
        struct stat st {};
        if (::stat(link.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            continue;
        if (auto root = RealPath(link))
            table.roots[static_cast<std::size_t>(letter - 'a')] = *root;
    }
    return table;
}

bool IsSeparator(std::string_view s, std::size_t i)
{
    return (s[i] == '\\' || s[i] == '/') && !IsTrailByte(s, i);
}

// Splits a Windows path's folder part into components, resolving "." and
// ".." lexically; ".." never climbs above the root.
std::vector<std::string_view> SplitComponents(std::string_view rest)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        std::string_view part = rest.substr(start, end - start);
        if (part.empty() || part == ".")
            return;
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            return;
        }
        parts.emplace_back(part);
    };
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (IsSeparator(rest, i)) {
            flush(i);
            start = i + 1;
        }
    }
    flush(rest.size());
    return parts;
}

// A folder's index with the status it was read under.
struct TFolderIndex {
    dev_t dev = 0;
    ino_t ino = 0;
    timespec mtime {};
    TNameIndex names;
};

// Folders read lately: a lookup of a name that is still to be created
// would otherwise read the whole folder again, once per file of a copy.
class TFolderIndexes {
public:
    std::optional<std::string> Find(const std::string& folder, const std::string& name)
    {
        struct stat st {};
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return std::nullopt;
        auto it = indexes_.find(folder);
        const bool current = it != indexes_.end() && it->second.dev == st.st_dev && it->second.ino == st.st_ino &&
                             it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
                             it->second.mtime.tv_nsec == st.st_mtim.tv_nsec;
        if (current)
            return it->second.names.Find(name);
        TFolderIndex index {st.st_dev, st.st_ino, st.st_mtim, {}};
        if (!index.names.Read(folder))
            return std::nullopt;
        // A change within the same timestamp tick would keep the folder's
        // time: a folder changed that recently is read again next time.
        if (RecentlyChanged(st.st_mtim))
            return index.names.Find(name);
        if (indexes_.size() >= kMaxFolders)
            indexes_.clear();
        return indexes_.insert_or_assign(folder, std::move(index)).first->second.names.Find(name);
    }

private:
    static constexpr std::size_t kMaxFolders = 64;

    static bool RecentlyChanged(const timespec& mtime)
    {
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        const long long ageMs = (now.tv_sec - mtime.tv_sec) * 1000LL + (now.tv_nsec - mtime.tv_nsec) / 1000000;
        return ageMs < 50;
    }

    std::unordered_map<std::string, TFolderIndex> indexes_;
};

// The entry of folder that matches name without regard to ASCII case.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name)
{
    static TFolderIndexes indexes;
    return indexes.Find(folder, name);
}

// Where Wine keeps a user's application data on drive C:.
AnsiString UserAppDataFolder(const AnsiString& user)
{
    return "C:\\users\\" + user + "\\AppData\\Roaming";
}

bool IsHostFolder(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CurrentFolder()
{
    std::vector<char> buf(PATH_MAX);
    if (!getcwd(buf.data(), buf.size()))
        return "/";
    return buf.data();
}

} // namespace

std::string FoldName(std::string hostName)
{
    for (char& c : hostName)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return hostName;
}

bool TNameIndex::Read(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return false;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            Add(name);
    }
    ::closedir(dir);
    return true;
}

void TNameIndex::Add(const std::string& name)
{
    names_.insert(name);
    auto [it, added] = byFold_.try_emplace(FoldName(name), name);
    if (!added && name < it->second)
        it->second = name;
}

std::optional<std::string> TNameIndex::Find(const std::string& name) const
{
    if (names_.count(name))
        return name;
    const auto it = byFold_.find(FoldName(name));
    if (it == byFold_.end())
        return std::nullopt;
    return it->second;
}

std::string WinePrefix()
{
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return prefix;
    return HomeFolder() + "/.wine";
}

const TDriveTable& Drives()
{
    static TDriveCache cache;
    const std::string prefix = WinePrefix();
    const std::string devices = prefix + "/dosdevices";
    struct stat st {};
    const bool haveDevices = ::stat(devices.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    const bool unchanged = cache.valid && cache.prefix == prefix && cache.haveDevices == haveDevices &&
                           (!haveDevices || (cache.ino == st.st_ino && cache.dev == st.st_dev &&
                                             cache.mtime.tv_sec == st.st_mtim.tv_sec &&
                                             cache.mtime.tv_nsec == st.st_mtim.tv_nsec));
    if (!unchanged) {
        cache.prefix = prefix;
        cache.haveDevices = haveDevices;
        cache.ino = haveDevices ? st.st_ino : 0;
        cache.dev = haveDevices ? st.st_dev : 0;
        cache.mtime = haveDevices ? st.st_mtim : timespec {};
        cache.table = LoadDrives(devices, haveDevices);
        cache.valid = true;
    }
    return cache.table;
}

namespace {

thread_local std::unordered_map<AnsiString, std::optional<std::string>>* resolutions = nullptr;

std::optional<std::string> Resolve(const AnsiString& windowsPath);

} // namespace

TScopedResolutions::TScopedResolutions()
{
    if (!resolutions) {
        resolutions = &resolved_;
        installed_ = true;
    }
}

TScopedResolutions::~TScopedResolutions()
{
    if (installed_)
        resolutions = nullptr;
}

std::optional<std::string> ToHostPath(const AnsiString& windowsPath)
{
    // A path without a drive depends on the current folder: not kept.
    const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':';
    if (!resolutions || !drive)
        return Resolve(windowsPath);
    if (const auto it = resolutions->find(windowsPath); it != resolutions->end())
        return it->second;
    return resolutions->emplace(windowsPath, Resolve(windowsPath)).first->second;
}

namespace {

std::optional<std::string> Resolve(const AnsiString& windowsPath)
{
    if (windowsPath.empty() || windowsPath.find('\0') != AnsiString::npos)
        return std::nullopt;

    std::string_view path = windowsPath;
    char letter = 0;
    std::string_view rest;
    const auto isAsciiLetter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (path.size() >= 2 && isAsciiLetter(path[0]) && path[1] == ':') {
        letter = static_cast<char>(path[0] | 0x20);
        rest = path.substr(2);   // "X:a" is taken from the drive's root
    } else if (path.size() >= 2 && IsSeparator(path, 0) && IsSeparator(path, 1)) {
        return std::nullopt;     // UNC and device paths name nothing here
    } else {
        // Without a drive: against the current folder, or the current
        // folder's drive when the path starts at a root.
        const auto current = ToWindowsPath(CurrentFolder());
        if (!current)
            return std::nullopt;
        if (IsSeparator(path, 0))
            return ToHostPath(current->substr(0, 2) + windowsPath);
        return ToHostPath(*current + "\\" + windowsPath);
    }

    const auto& root = Drives().roots[static_cast<std::size_t>(letter - 'a')];
    if (!root)
        return std::nullopt;

    std::vector<std::string> components;
    for (std::string_view part : SplitComponents(rest)) {
        const bool ascii = std::all_of(part.begin(), part.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {   // the same bytes in both code pages
            components.emplace_back(part);
            continue;
        }
        auto utf8 = AnsiToUtf8(part);
        if (!utf8 || utf8->find('/') != std::string::npos)
            return std::nullopt;
        components.push_back(std::move(*utf8));
    }

    // Most names are spelled as on disk: one look decides.
    std::string exact = *root == "/" ? std::string() : *root;
    for (const auto& c : components)
        exact.append(1, '/').append(c);
    if (exact.empty())
        exact.push_back('/');
    struct stat st {};
    if (components.empty() || ::lstat(exact.c_str(), &st) == 0)
        return exact;
    // Most names that are not there are files still to be made in a folder
    // that is, or in a folder still to be made in one that is: the deepest
    // folder spelled as it stands is found from the end, a look or two
    // instead of one for each part. Everything above it exists as spelled.
    std::string host = *root;
    std::size_t known = 0;
    for (std::size_t k = components.size() - 1; k > 0; --k) {
        std::string prefix = *root == "/" ? std::string() : *root;
        for (std::size_t i = 0; i < k; ++i)
            prefix.append(1, '/').append(components[i]);
        if (::lstat(prefix.c_str(), &st) == 0) {
            host = std::move(prefix);
            known = k;
            break;
        }
    }

    // The whole path was looked at first: only the name can be found anew.
    if (known + 1 == components.size()) {
        const std::string& name = components.back();
        return Join(host, FindIgnoringCase(host, name).value_or(name));
    }

    bool missing = false;
    for (std::size_t i = known; i < components.size(); ++i) {
        const std::string& c = components[i];
        const std::string candidate = Join(host, c);
        if (!missing && ::lstat(candidate.c_str(), &st) != 0) {
            if (auto found = FindIgnoringCase(host, c)) {
                host = Join(host, *found);
                continue;
            }
            missing = true;
        }
        host = candidate;
    }
    return host;
}

} // namespace

std::optional<AnsiString> ToWindowsPath(const std::string& hostPath)
{
    if (hostPath.empty())
        return std::nullopt;
    std::string absolute = hostPath[0] == '/' ? hostPath : Join(CurrentFolder(), hostPath);

    // Follow links as the drive roots do; a name still to be created is
    // placed in its (resolved) folder.
    std::string resolved;
    if (auto real = RealPath(absolute)) {
        resolved = *real;
    } else {
        auto realFolder = RealPath(hostfile::FolderOf(absolute));
        resolved = realFolder ? Join(*realFolder, hostfile::NameOf(absolute)) : absolute;
    }

    const TDriveTable& drives = Drives();
    int bestDrive = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& root = drives.roots[static_cast<std::size_t>(i)];
        if (!root)
            continue;
        const bool isPrefix =
            *root == "/" || (resolved.compare(0, root->size(), *root) == 0 &&
                             (resolved.size() == root->size() || resolved[root->size()] == '/'));
        const std::size_t length = *root == "/" ? 0 : root->size();
        if (isPrefix && (bestDrive < 0 || length > bestLength)) {
            bestDrive = i;
            bestLength = length;
        }
    }
    if (bestDrive < 0)
        return std::nullopt;

    std::string rest = resolved.substr(bestLength);
    for (char& c : rest)
        if (c == '/')
            c = '\\';
    if (rest.empty() || rest[0] != '\\')
        rest.insert(rest.begin(), '\\');
    auto ansi = Utf8ToAnsi(rest);
    if (!ansi)
        return std::nullopt;
    return std::string(1, static_cast<char>('A' + bestDrive)) + ":" + *ansi;
}

AnsiString CurrentUserName()
{
    std::string user;
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        user = pw->pw_name;
    else if (const char* env = std::getenv("USER"))
        user = env;
    auto ansiUser = Utf8ToAnsi(user);
    if (!ansiUser || ansiUser->empty())
        return "user";
    return *ansiUser;
}

AnsiString AppDataFolder()
{
    const TDriveTable& drives = Drives();
    struct stat st {};
    const bool havePrefix = ::stat((WinePrefix() + "/dosdevices").c_str(), &st) == 0;
    if (havePrefix && drives.roots['c' - 'a']) {
        return UserAppDataFolder(CurrentUserName());
    }
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else
        config = HomeFolder() + "/.config";
    return ToWindowsPath(config).value_or("Z:" + Utf8ToAnsi(config).value_or("\\"));
}

TUserFolders UserFolders()
{
    TUserFolders found;
    const auto usersFolder = ToHostPath("C:\\users");
    if (!usersFolder)
        return found;
    struct TCloseDir {
        void operator()(DIR* d) const { ::closedir(d); }
    };
    const std::unique_ptr<DIR, TCloseDir> dir(::opendir(usersFolder->c_str()));
    if (!dir)
        return found;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        const std::string userFolder = Join(*usersFolder, name);
        if (name == "." || name == ".." || !IsHostFolder(userFolder))
            continue;
        const auto appData = FindIgnoringCase(userFolder, "AppData");
        if (!appData || !IsHostFolder(Join(userFolder, *appData)))
            continue;
        if (const auto ansiName = Utf8ToAnsi(name); !ansiName)
            found.unnamed.push_back(name);
        else if (!SameTextAnsi(*ansiName, "Public"))
            found.users.push_back({*ansiName, UserAppDataFolder(*ansiName)});
    }
    std::sort(found.users.begin(), found.users.end(),
              [](const TUserFolder& a, const TUserFolder& b) { return a.user < b.user; });
    std::sort(found.unnamed.begin(), found.unnamed.end());
    return found;
}

} // namespace winpath
