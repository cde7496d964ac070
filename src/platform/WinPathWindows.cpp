// Windows paths on Windows: they are the host's own paths. Each drive is
// its own root, the application-data folder is the one the shell gives,
// and the users are the profiles of the machine.
#include "platform/WinPath.h"

#include "host/HostStatus.h"
#include "host/win32/Shell.h"

#include <algorithm>
#include <utility>

namespace winpath {

THostPath WinePrefix()
{
    return THostPath();
}

const TDriveTable& Drives()
{
    static std::uint32_t mask = 0;
    static TDriveTable table;
    const std::uint32_t now = hostfile::win32::DriveMask();
    if (now != mask) {
        mask = now;
        for (std::size_t i = 0; i < 26; ++i)
            table.roots[i] = (now & (1u << i)) != 0
                                 ? std::optional<THostPath>(THostPath(std::string(1, static_cast<char>('A' + i)) + ":\\"))
                                 : std::nullopt;
    }
    return table;
}

std::optional<AnsiString> ToWindowsPath(const THostPath& hostPath)
{
    if (hostPath.Empty())
        return std::nullopt;
    std::string text = hostPath.Text();
    for (char& c : text)
        if (c == '/')
            c = '\\';
    const bool absolute = text.size() >= 3 && text[1] == ':' && text[2] == '\\';
    if (!absolute) {
        const auto current = hostfile::CurrentFolder();
        if (!current || text.rfind("\\\\", 0) == 0)
            return std::nullopt;   // a share has no drive letter
        if (!text.empty() && text[0] == '\\')
            text = current->Text().substr(0, 2) + text;
        else
            text = current->Join(text).Text();
    }
    if (text.size() < 3 || text[1] != ':')
        return std::nullopt;
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return Utf8ToAnsi(text);
}

AnsiString AppDataFolder()
{
    if (const auto folder = hostfile::win32::RoamingAppDataFolder())
        if (auto ansi = ToWindowsPath(*folder))
            return std::move(*ansi);
    return "C:\\";
}

TUserFolders UserFolders()
{
    TUserFolders found;
    const auto profiles = hostfile::win32::UserProfiles();
    if (!profiles)
        return found;
    for (const auto& profile : *profiles) {
        const auto name = Utf8ToAnsi(profile.name);
        const auto appData = ToWindowsPath(profile.folder.Join("AppData").Join("Roaming"));
        if (!name || !appData)
            found.unnamed.push_back(profile.name);
        else
            found.users.push_back({*name, *appData});
    }
    std::sort(found.users.begin(), found.users.end(),
              [](const TUserFolder& a, const TUserFolder& b) { return a.user < b.user; });
    std::sort(found.unnamed.begin(), found.unnamed.end());
    return found;
}

} // namespace winpath
