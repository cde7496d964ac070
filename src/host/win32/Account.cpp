/*
 * Asks Windows for the current user's name and profile folder, falling back to an empty name and
 * to the root of drive C.
 */
#include "host/HostAccount.h"

#include "host/win32/Win32.h"

#include <windows.h>
#include <shlobj.h>

namespace hostfile {

std::string AccountName()
{
    wchar_t name[257] {};
    DWORD size = 257;
    if (!::GetUserNameW(name, &size))
        return std::string();
    return win32::Utf8(name).value_or(std::string());
}

THostPath HomeFolder()
{
    PWSTR path = nullptr;
    std::wstring folder;
    // Copied before the shell's buffer is freed, which is due even after a failure; freeing null
    // does nothing.
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path)
        folder = path;
    ::CoTaskMemFree(path);
    if (!folder.empty())
        return win32::FromSystemPath(folder);
    return THostPath("C:\\");
}

} // namespace hostfile
