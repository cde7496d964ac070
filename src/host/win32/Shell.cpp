/*
 * Finds the folders that Windows keeps for its users. The profile search starts at the folder
 * ProfilesFolder gives, lists it, drops the shared names and looks at what is left. It uses
 * LinkStatusOf for the profile and its AppData, so a reparse point at either place leaves that
 * profile out.
 */
#include "host/win32/Shell.h"

#include "host/HostStatus.h"
#include "host/win32/Win32.h"

#include <windows.h>
#include <shlobj.h>

#include <algorithm>
#include <array>

namespace hostfile::win32 {

TResult<THostPath> RoamingAppDataFolder()
{
    PWSTR path = nullptr;
    // KF_FLAG_DONT_VERIFY names the folder even if it does not exist, so callers must not take it
    // as present.
    const HRESULT result = ::SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &path);
    // Copied before the buffer is freed; the free runs on failure too, as the shell asks.
    std::wstring folder = SUCCEEDED(result) && path ? path : L"";
    ::CoTaskMemFree(path);
    if (folder.empty())
        return TError {ENOENT, THostPath()};
    return FromSystemPath(folder);
}

std::uint32_t DriveMask()
{
    return ::GetLogicalDrives();
}

TResult<std::vector<TProfile>> UserProfiles()
{
    const THostPath profiles = FromSystemPath(ProfilesFolder());
    if (profiles.Empty())
        return TError {ENOENT, profiles};
    auto names = ListFolder(profiles);
    if (!names)
        return names.Error();
    // The profiles that belong to no one user.
    static constexpr std::array<std::wstring_view, 5> kShared = {L"Public", L"Default", L"Default User",
                                                                  L"All Users", L"desktop.ini"};
    std::vector<TProfile> found;
    for (const std::string& name : *names) {
        const std::wstring wide = Wide(name).value_or(std::wstring());
        // Compared whole and without regard to case: "public" is dropped, "Public2" stays.
        const bool shared = std::any_of(kShared.begin(), kShared.end(), [&](std::wstring_view sharedName) {
            return ::CompareStringOrdinal(wide.data(), static_cast<int>(wide.size()), sharedName.data(),
                                          static_cast<int>(sharedName.size()), TRUE)
                   == CSTR_EQUAL;
        });
        if (shared)
            continue;
        const THostPath folder = profiles.Join(name);
        const auto status = LinkStatusOf(folder);
        const auto appData = LinkStatusOf(folder.Join("AppData"));
        if (status && status->kind == TFileKind::Folder && appData && appData->kind == TFileKind::Folder)
            found.push_back({name, folder});
    }
    std::sort(found.begin(), found.end(), [](const TProfile& a, const TProfile& b) { return a.name < b.name; });
    return found;
}

} // namespace hostfile::win32
