#include "platform/WinPath.h"

#include "host/HostAccount.h"

// What both hosts share; the drives and the users' folders are the host's
// own (WineDrives.cpp and WinPathWine.cpp, WinPathWindows.cpp).

namespace winpath {

std::optional<std::string> ToHostPath(const AnsiString& windowsPath)
{
    auto host = HostPathOf(windowsPath);
    if (!host)
        return std::nullopt;
    return host->Text();
}

std::optional<AnsiString> ToWindowsPath(const std::string& hostPath)
{
    return ToWindowsPath(THostPath(hostPath));
}

AnsiString CurrentUserName()
{
    auto ansiUser = Utf8ToAnsi(hostfile::AccountName());
    if (!ansiUser || ansiUser->empty())
        return "user";
    return *ansiUser;
}

} // namespace winpath
