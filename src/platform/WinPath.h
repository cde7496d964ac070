#pragma once
// Windows paths on real files, resolved the way Wine resolves them.
//
// The prefix is $WINEPREFIX, or ~/.wine when that is unset. Its folder
// dosdevices/ holds one link per drive ("c:" -> "../drive_c", "z:" -> "/").
// Without a prefix the only drive is Z: -> /.
//
// Paths are resolved by the resolver (PathResolver.h); this header gives
// the drives, the way back from a host path, and the users' folders.

#include "host/HostPath.h"
#include "platform/AnsiString.h"
#include "platform/PathResolver.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace winpath {

// Host roots of the drives A: to Z: (index 0 = A:), each without a trailing
// separator except the root folder itself.
struct TDriveTable {
    std::array<std::optional<THostPath>, 26> roots;
};

// The prefix folder that the environment names (it may not exist).
THostPath WinePrefix();

// The drive table of the current prefix. Re-read when the environment or
// the dosdevices folder changes.
const TDriveTable& Drives();

// The text of the host path that a Windows path names (HostPathOf), for
// what works on host files by their names outside the program: tools,
// widgets, tests.
std::optional<std::string> ToHostPath(const AnsiString& windowsPath);

// The Windows path of a host path: the drive whose root is the longest
// prefix of it. Nothing when no drive holds it or its name has no
// Shift-JIS form.
std::optional<AnsiString> ToWindowsPath(const THostPath& hostPath);
// The same for a host path's text.
std::optional<AnsiString> ToWindowsPath(const std::string& hostPath);

// The name of the account running the program, as Wine names its user
// folder ("user" when it has none, or none in Shift-JIS).
AnsiString CurrentUserName();

// The user's application-data folder (CSIDL_APPDATA) as a Windows path,
// without a trailing delimiter.
AnsiString AppDataFolder();

// A user folder of drive C: and that user's application-data folder.
struct TUserFolder {
    AnsiString user;            // the folder's name under C:\users
    AnsiString appDataFolder;   // C:\users\<user>\AppData\Roaming, without a trailing delimiter
};
struct TUserFolders {
    std::vector<TUserFolder> users;      // in byte order of their names
    std::vector<std::string> unnamed;    // host names of user folders with no Shift-JIS form
};

// The users of drive C:: every folder of C:\users that holds an AppData
// folder, except Public, which is everyone's and nobody's own. Empty when
// there is no drive C: or no C:\users.
TUserFolders UserFolders();

} // namespace winpath
