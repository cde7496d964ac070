/*
 * Maps drive letters to host folders through the dosdevices links of a Wine prefix, and turns host
 * paths back into Windows paths by the longest drive root that holds them. Drives() keeps one
 * table for the process and checks the environment and the dosdevices folder at each call, reading
 * the links again when either differs. ToWindowsPath resolves links in the host path before it
 * consults that table, because the stored roots are resolved as well and the two are compared as
 * text.
 */
#include "platform/WineDrives.h"

#include "host/HostAccount.h"
#include "host/HostStatus.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace winpath {

namespace {

// The variables the prefix is found from, as they were: while they stay
// so, the prefix's dosdevices folder is known without building its path.
struct TPrefixSource {
    std::optional<std::string> wineprefix;
    std::optional<std::string> home;

    static std::optional<std::string> Variable(const char* name)
    {
        const char* value = std::getenv(name);
        return value ? std::optional<std::string>(value) : std::nullopt;
    }
    // Unset and empty are kept apart: an unset variable matches just an unset one. Comparing with
    // the raw environment text avoids building new strings at each call of Drives().
    bool IsNow() const
    {
        const auto same = [](const std::optional<std::string>& kept, const char* now) {
            return kept ? now && *kept == now : now == nullptr;
        };
        return same(wineprefix, std::getenv("WINEPREFIX")) && same(home, std::getenv("HOME"));
    }
};

struct TDriveCache {
    TPrefixSource source;
    THostPath devices;   // the prefix's dosdevices folder
    bool haveDevices = false;
    hostfile::TFileIdentity seen;
    // False until the first load and again after the environment changes, which forces the links
    // to be read even if the new folder looks like the old one.
    bool valid = false;
    TDriveTable table;
};

TDriveTable LoadDrives(const THostPath& devices, bool haveDevices)
{
    TDriveTable table;
    if (!haveDevices) {
        table.roots['z' - 'a'] = THostPath("/");
        return table;
    }
    for (char letter = 'a'; letter <= 'z'; ++letter) {
        const THostPath link = devices.Join(std::string(1, letter) + ":");
        const auto status = hostfile::StatusOf(link);
        // A missing link, or one whose status is not that of a folder, leaves its letter without a
        // drive.
        if (!status || status->kind != hostfile::TFileKind::Folder)
            continue;
        // The link's target is stored, not the link, so that roots can be compared with the
        // resolved paths in ToWindowsPath.
        if (auto root = hostfile::RealPath(link))
            table.roots[static_cast<std::size_t>(letter - 'a')] = std::move(*root);
    }
    return table;
}

} // namespace

THostPath WinePrefix()
{
    // An empty WINEPREFIX counts as unset.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix && *prefix)
        return THostPath(prefix);
    return THostPath(hostfile::HomeFolder().Text() + "/.wine");
}

const TDriveTable& Drives()
{
    static TDriveCache cache;
    // Without HOME the home folder is the account's, which stays.
    if (!cache.valid || !cache.source.IsNow()) {
        cache.source = {TPrefixSource::Variable("WINEPREFIX"), TPrefixSource::Variable("HOME")};
        cache.devices = THostPath(WinePrefix().Text() + "/dosdevices");
        cache.valid = false;
    }
    const auto status = hostfile::StatusOf(cache.devices);
    const bool haveDevices = status && status->kind == hostfile::TFileKind::Folder;
    // A drive link added or removed changes the folder.
    const hostfile::TFileIdentity seen = haveDevices ? status->identity : hostfile::TFileIdentity();
    if (!cache.valid || cache.haveDevices != haveDevices || !(cache.seen == seen)) {
        cache.haveDevices = haveDevices;
        cache.seen = seen;
        cache.table = LoadDrives(cache.devices, haveDevices);
        cache.valid = true;
    }
    return cache.table;
}

std::optional<AnsiString> ToWindowsPath(const THostPath& hostPath)
{
    // Also guards the look at the first character below.
    if (hostPath.Empty())
        return std::nullopt;
    THostPath absolute = hostPath;
    if (hostPath.Text()[0] != '/') {
        const auto current = hostfile::CurrentFolder();
        absolute = (current ? *current : THostPath("/")).Join(hostPath.Text());
    }

    // Follow links as the drive roots do; a name still to be created is
    // placed in its (resolved) folder.
    std::string resolved;
    if (auto real = hostfile::RealPath(absolute)) {
        resolved = real->Text();
    } else {
        auto realFolder = hostfile::RealPath(absolute.Folder());
        // If the folder cannot be resolved either, the path is compared as it stands.
        resolved = realFolder ? realFolder->Join(absolute.Name()).Text() : absolute.Text();
    }

    const TDriveTable& drives = Drives();
    int bestDrive = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < 26; ++i) {
        const auto& root = drives.roots[static_cast<std::size_t>(i)];
        if (!root)
            continue;
        const std::string& text = root->Text();
        // The separator test keeps root "/mnt/data" from claiming "/mnt/database". The root folder
        // needs no such test, since it holds every absolute path.
        const bool isPrefix =
            root->IsRoot() || (resolved.compare(0, text.size(), text) == 0 &&
                               (resolved.size() == text.size() || resolved[text.size()] == '/'));
        // Length 0 lets a deeper root win over "/", and leaves the leading slash in the rest. It
        // is also why the first match is accepted by bestDrive < 0: 0 is not greater than 0.
        const std::size_t length = root->IsRoot() ? 0 : text.size();
        if (isPrefix && (bestDrive < 0 || length > bestLength)) {
            bestDrive = i;
            bestLength = length;
        }
    }
    if (bestDrive < 0)
        return std::nullopt;

    // With C: at "/p/drive_c", "/p/drive_c/a/b" leaves "/a/b" and gives "C:\a\b". The root itself
    // leaves nothing, and the separator added below makes it "C:\".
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

} // namespace winpath
