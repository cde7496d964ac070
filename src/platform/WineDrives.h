#pragma once
// The drives of the Wine prefix, and the way back from a host path to the
// Windows path that names it.
//
// The prefix is $WINEPREFIX, or ~/.wine when that is unset. Its folder
// dosdevices/ holds one link per drive ("c:" -> "../drive_c", "z:" -> "/").
// Without a prefix the only drive is Z: -> /.

#include "host/HostPath.h"
#include "platform/AnsiString.h"

#include <array>
#include <optional>
#include <string>

namespace winpath {

using hostfile::THostPath;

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

// The Windows path of a host path: the drive whose root is the longest
// prefix of it. Nothing when no drive holds it or its name has no
// Shift-JIS form.
std::optional<AnsiString> ToWindowsPath(const THostPath& hostPath);
// The same for a host path's text.
std::optional<AnsiString> ToWindowsPath(const std::string& hostPath);

} // namespace winpath
