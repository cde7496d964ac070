#include "platform/PathResolver.h"

#include "host/HostStatus.h"
#include "platform/WineDrives.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace winpath {

namespace {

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

bool Exists(const THostPath& path)
{
    return hostfile::LinkStatusOf(path).Ok();
}

bool IsFolder(const THostPath& path)
{
    const auto status = hostfile::StatusOf(path);
    return status && status->kind == hostfile::TFileKind::Folder;
}

// A folder text alone, without its delimiter, resolves like the folder of
// a whole path; a drive's root keeps its delimiter.
AnsiString FolderAlone(AnsiString text)
{
    if (text.size() > 1 && !(text.size() == 3 && text[1] == ':'))
        text.pop_back();
    return text;
}

// The whole path resolved component by component; find gives the entry of
// a folder that matches a name without regard to ASCII case.
template <typename Find>
std::optional<THostPath> WholePath(const AnsiString& windowsPath, Find& find)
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
        const auto folder = hostfile::CurrentFolder();
        const auto current = ToWindowsPath(folder ? *folder : THostPath("/"));
        if (!current)
            return std::nullopt;
        if (IsSeparator(path, 0))
            return WholePath(current->substr(0, 2) + windowsPath, find);
        return WholePath(*current + "\\" + windowsPath, find);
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
    static const std::string kNoText;
    const std::string& rootText = root->IsRoot() ? kNoText : root->Text();
    std::string exact = rootText;
    for (const auto& c : components)
        exact.append(1, THostPath::Separator()).append(c);
    if (exact.empty())
        exact.push_back('/');
    THostPath exactPath(std::move(exact));
    if (components.empty() || Exists(exactPath))
        return exactPath;
    // Most names that are not there are files still to be made in a folder
    // that is, or in a folder still to be made in one that is: the deepest
    // folder spelled as it stands is found from the end, a look or two
    // instead of one for each part. Everything above it exists as spelled.
    THostPath host(*root);
    std::size_t known = 0;
    for (std::size_t k = components.size() - 1; k > 0; --k) {
        std::string prefix = rootText;
        for (std::size_t i = 0; i < k; ++i)
            prefix.append(1, THostPath::Separator()).append(components[i]);
        THostPath candidate(std::move(prefix));
        if (Exists(candidate)) {
            host = std::move(candidate);
            known = k;
            break;
        }
    }

    // The whole path was looked at first: only the name can be found anew.
    if (known + 1 == components.size()) {
        const std::string& name = components.back();
        return host.Join(find(host, name).value_or(name));
    }

    bool missing = false;
    for (std::size_t i = known; i < components.size(); ++i) {
        const std::string& c = components[i];
        THostPath candidate = host.Join(c);
        if (!missing && !Exists(candidate)) {
            if (auto found = find(host, c)) {
                host = host.Join(*found);
                continue;
            }
            missing = true;
        }
        host = std::move(candidate);
    }
    return host;
}

thread_local std::unordered_map<AnsiString, std::optional<THostPath>>* resolutions = nullptr;

// What resolve() gives for the path, or what it gave the first time while
// a TScopedResolutions lives. A path without a drive depends on the
// current folder: it is not kept.
template <typename Resolve>
std::optional<THostPath> Remembered(const AnsiString& windowsPath, Resolve&& resolve)
{
    const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':';
    if (!resolutions || !drive)
        return resolve();
    if (const auto it = resolutions->find(windowsPath); it != resolutions->end())
        return it->second;
    return resolutions->emplace(windowsPath, resolve()).first->second;
}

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

std::string FoldName(std::string hostName)
{
    for (char& c : hostName)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return hostName;
}

bool TNameIndex::Read(const THostPath& folder)
{
    const auto names = hostfile::ListFolder(folder);
    if (!names)
        return false;
    for (const std::string& name : *names)
        Add(name);
    return true;
}

bool TNameIndex::Add(const std::string& name)
{
    if (!names_.insert(name).second)
        return false;
    auto [it, added] = byFold_.try_emplace(FoldName(name), name);
    if (!added && name < it->second)
        it->second = name;
    return true;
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

// ---------------------------------------------------------------------------

std::optional<THostPath> TPathResolver::Whole(const AnsiString& windowsPath)
{
    auto find = [this](const THostPath& folder, const std::string& name) { return FindIgnoringCase(folder, name); };
    return Remembered(windowsPath, [&] { return WholePath(windowsPath, find); });
}

std::optional<std::string> TPathResolver::FindIgnoringCase(const THostPath& folder, const std::string& name)
{
    if (!IsFolder(folder))
        return std::nullopt;
    return Names(folder).Find(name);
}

TNameIndex& TPathResolver::Names(const THostPath& folder)
{
    const auto [it, added] = names_.try_emplace(folder);
    if (added)
        it->second.Read(folder);   // a folder still to be made holds nothing yet
    return it->second;
}

// A folder that did not exist is looked up again each time until it does:
// once "C:\New" is made, "C:\NEW\b" must go into it too.
TPathResolver::TFolder& TPathResolver::FolderOf(const AnsiString& folderText)
{
    TFolder& folder = folders_[folderText];
    if (folder.exists)
        return folder;
    auto host = Whole(FolderAlone(folderText));
    if (host != folder.host) {
        folder = TFolder();
        folder.host = std::move(host);
    }
    folder.exists = folder.host && IsFolder(*folder.host);
    return folder;
}

std::optional<TResolved> TPathResolver::Resolve(const AnsiString& windowsPath)
{
    const auto whole = [&]() -> std::optional<TResolved> {
        auto host = Whole(windowsPath);
        if (!host)
            return std::nullopt;
        return TResolved {std::move(*host)};
    };
    const std::size_t i = LastDelimiter(windowsPath, "\\/");
    if (i == std::string_view::npos || i + 1 >= windowsPath.size())
        return whole();
    const AnsiString name = windowsPath.substr(i + 1);
    if (name == "." || name == "..")
        return whole();
    auto utf8Name = AnsiToUtf8(name);
    if (!utf8Name || utf8Name->find('/') != std::string::npos)
        return std::nullopt;

    TFolder& folder = FolderOf(windowsPath.substr(0, i + 1));
    if (!folder.host)
        return std::nullopt;
    // A name spelled as it stands takes one look; a folder's names are read
    // once its first name is not there as spelled, and serve from then on.
    if (!names_.count(*folder.host)) {
        THostPath exact = folder.host->Join(*utf8Name);
        if (Exists(exact))
            return TResolved {std::move(exact), true};
    }
    const auto found = Names(*folder.host).Find(*utf8Name);
    return TResolved {folder.host->Join(found.value_or(*utf8Name)), found.has_value()};
}

std::optional<THostPath> TPathResolver::HostPath(const AnsiString& windowsPath)
{
    auto resolved = Resolve(windowsPath);
    if (!resolved)
        return std::nullopt;
    return std::move(resolved->host);
}

std::string TPathResolver::PlaceKey(const AnsiString& windowsPath)
{
    // A path that names nothing is only the same place as its own spelling.
    const auto nothing = [&] { return "?" + FoldAnsiCase(windowsPath); };
    const std::size_t i = LastDelimiter(windowsPath, "\\/");
    const AnsiString name = i == std::string_view::npos ? windowsPath : windowsPath.substr(i + 1);
    const auto utf8Name = AnsiToUtf8(name);
    if (i == std::string_view::npos || name.empty() || name == "." || name == ".." || !utf8Name ||
        utf8Name->find('/') != std::string::npos)
        return nothing();

    // A folder's place is taken once: the keys of one plan must agree.
    const AnsiString folderText = windowsPath.substr(0, i + 1);
    auto known = folders_.find(folderText);
    TFolder& folder = known != folders_.end() && known->second.place ? known->second : FolderOf(folderText);
    if (!folder.place) {
        if (!folder.host)
            folder.place = std::string();
        else if (const auto real = hostfile::RealPath(*folder.host))
            folder.place = real->Text();
        else
            folder.place = folder.host->Text();
    }
    if (folder.place->empty())
        return nothing();
    return (*folder.place == "/" ? "" : *folder.place) + "/" + FoldName(*utf8Name);
}

void TPathResolver::Added(const THostPath& made)
{
    for (THostPath path = made;;) {
        THostPath folder = path.Folder();
        if (folder == path || folder.Text() == ".")
            return;
        // A folder that knew the name already stood as it was read, and so
        // did every folder above it.
        if (const auto it = names_.find(folder); it != names_.end() && !it->second.Add(path.Name()))
            return;
        path = std::move(folder);
    }
}

std::optional<THostPath> HostPathOf(const AnsiString& windowsPath)
{
    // Nothing is kept: each folder whose names are needed is read afresh.
    auto find = [](const THostPath& folder, const std::string& name) -> std::optional<std::string> {
        TNameIndex names;
        if (!IsFolder(folder) || !names.Read(folder))
            return std::nullopt;
        return names.Find(name);
    };
    return Remembered(windowsPath, [&] { return WholePath(windowsPath, find); });
}

} // namespace winpath
