// Windows paths on a POSIX host: the users' folders of a Wine prefix's
// drive C: (its drives are WineDrives.cpp's).
#include "platform/WinPath.h"

#include "host/HostAccount.h"
#include "host/HostStatus.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace winpath {

namespace {

// Where Wine keeps a user's application data on drive C:.
AnsiString UserAppDataFolder(const AnsiString& user)
{
    return "C:\\users\\" + user + "\\AppData\\Roaming";
}

// A path whose status cannot be read counts as no folder.
bool IsHostFolder(const THostPath& path)
{
    const auto status = hostfile::StatusOf(path);
    return status && status->kind == hostfile::TFileKind::Folder;
}

} // namespace

AnsiString AppDataFolder()
{
    const TDriveTable& drives = Drives();
    const bool havePrefix = hostfile::StatusOf(THostPath(WinePrefix().Text() + "/dosdevices")).Ok();
    // Both are needed: without a prefix the table holds just Z:, and a prefix may lack a usable C:
    // link.
    if (havePrefix && drives.roots['c' - 'a']) {
        return UserAppDataFolder(CurrentUserName());
    }
    std::string config;
    // A relative or empty value is passed over in favour of ~/.config.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        config = xdg;
    else
        config = hostfile::HomeFolder().Text() + "/.config";
    return ToWindowsPath(THostPath(config)).value_or("Z:" + Utf8ToAnsi(config).value_or("\\"));
}

TUserFolders UserFolders()
{
    TUserFolders found;
    const auto usersFolder = HostPathOf("C:\\users");
    if (!usersFolder)
        return found;
    const auto names = hostfile::ListFolder(*usersFolder);
    if (!names)
        return found;
    for (const std::string& name : *names) {
        const THostPath userFolder = usersFolder->Join(name);
        if (!IsHostFolder(userFolder))
            continue;
        TNameIndex entries;
        if (!entries.Read(userFolder))
            continue;
        // Find gives the name as the host has it, and that name is joined below, so the folder's
        // spelling on disk need not be assumed. Roaming itself is not looked for.
        const auto appData = entries.Find("AppData");
        if (!appData || !IsHostFolder(userFolder.Join(*appData)))
            continue;
        // The conversion comes first because the comparison with Public needs the converted name.
        // A name that cannot be converted is still reported, in its host form.
        if (const auto ansiName = Utf8ToAnsi(name); !ansiName)
            found.unnamed.push_back(name);
        else if (!SameTextAnsi(*ansiName, "Public"))
            found.users.push_back({*ansiName, UserAppDataFolder(*ansiName)});
    }
    // Sorting makes the result independent of the order in which the folder was listed.
    std::sort(found.users.begin(), found.users.end(),
              [](const TUserFolder& a, const TUserFolder& b) { return a.user < b.user; });
    std::sort(found.unnamed.begin(), found.unnamed.end());
    return found;
}

} // namespace winpath
