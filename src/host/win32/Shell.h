#pragma once
// What only Windows gives: the folders the shell knows, the profiles of the
// machine's users, and Shift-JIS text converted by the system itself.

#include "host/HostPath.h"
#include "host/HostResult.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hostfile::win32 {

// The current user's roaming application-data folder (FOLDERID_RoamingAppData).
TResult<THostPath> RoamingAppDataFolder();

// The drive letters that name volumes now, as bits: A: is bit 0.
std::uint32_t DriveMask();

// A user's profile folder under the profiles folder (C:\Users).
struct TProfile {
    std::string name;      // the folder's name, UTF-8
    THostPath folder;
};
// Every user's profile that holds an AppData folder, in name order; not the
// shared ones (Public, Default, All Users...), and never one that is a
// reparse point.
TResult<std::vector<TProfile>> UserProfiles();

} // namespace hostfile::win32
