#pragma once
// Windows paths on real files, resolved the way Wine resolves them.
//
// The prefix is $WINEPREFIX, or ~/.wine when that is unset. Its folder
// dosdevices/ holds one link per drive ("c:" -> "../drive_c", "z:" -> "/").
// Without a prefix the only drive is Z: -> /.

#include "platform/AnsiString.h"

#include <array>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace winpath {

// Host roots of the drives A: to Z: (index 0 = A:), each without a trailing
// "/" except the root folder itself.
struct TDriveTable {
    std::array<std::optional<std::string>, 26> roots;
};

// A host name (UTF-8) in the form in which Windows compares names: ASCII
// letters folded to lower case. UTF-8's bytes beyond ASCII are never the
// letters A to Z, so folding byte by byte is safe.
std::string FoldName(std::string hostName);

// A folder's names as Windows matches them: a name is found as spelled,
// or else as the first name, in byte order, that matches it without regard
// to ASCII letter case (FoldName).
class TNameIndex {
public:
    // Reads a folder's names; false when it cannot be read.
    bool Read(const std::string& folder);
    void Add(const std::string& name);
    std::optional<std::string> Find(const std::string& name) const;

private:
    std::unordered_set<std::string> names_;
    std::unordered_map<std::string, std::string> byFold_;   // the smallest name of each folded form
};

// The prefix folder that the environment names (it may not exist).
std::string WinePrefix();

// The drive table of the current prefix. Re-read when the environment or
// the dosdevices folder changes.
const TDriveTable& Drives();

// The host path that a Windows path names, or nothing when it names nothing
// (no such drive, a UNC path, bytes that are not Shift-JIS, a NUL byte).
// Components that exist are matched without regard to ASCII case; the rest
// are taken as spelled, so the result may name a file still to be created.
std::optional<std::string> ToHostPath(const AnsiString& windowsPath);

// While one lives on this thread, a Windows path with a drive resolves
// once: ToHostPath gives again what it gave the first time. For a run that
// holds its target folder and looks at the same few thousand paths a few
// times each (plan, check, copy, registration, trash). What a path
// resolves to changes only when the drives change, or when an entry that
// matches a part of it without regard to case comes, goes or is renamed;
// the run makes each file and folder it writes as its path resolves.
// Scopes inside one share the outer one's resolutions.
class TScopedResolutions {
public:
    TScopedResolutions();
    ~TScopedResolutions();
    TScopedResolutions(const TScopedResolutions&) = delete;
    TScopedResolutions& operator=(const TScopedResolutions&) = delete;

private:
    std::unordered_map<AnsiString, std::optional<std::string>> resolved_;
    bool installed_ = false;
};

// The Windows path of a host path: the drive whose root is the longest
// prefix of it. Nothing when no drive holds it or its name has no
// Shift-JIS form.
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
