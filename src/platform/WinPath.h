#pragma once
// Windows paths on real files, resolved the way Wine resolves them: the
// drives (WineDrives.h), the resolver (PathResolver.h), and what they give
// of the users: the account's name and the users' folders.

#include "platform/AnsiString.h"
#include "platform/PathResolver.h"
#include "platform/WineDrives.h"

#include <optional>
#include <string>
#include <vector>

namespace winpath {

// The text of the host path that a Windows path names (HostPathOf), for
// what works on host files by their names outside the program: tools,
// widgets, tests.
std::optional<std::string> ToHostPath(const AnsiString& windowsPath);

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
