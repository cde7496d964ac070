#pragma once
// On Windows, where the drives are the system's own, a test gives a drive
// a root of its own while the object lives, as the dosdevices links of a
// Wine prefix do on a POSIX host: Windows paths on that drive then name
// files below root, and those files' Windows paths are on that drive.
// Only tests make one; the tool's own process never does.

#include "host/HostPath.h"

#include <optional>

namespace winpath_testing {

class TScopedDriveRoot {
public:
    TScopedDriveRoot(char letter, hostfile::THostPath root);
    ~TScopedDriveRoot();
    TScopedDriveRoot(const TScopedDriveRoot&) = delete;
    TScopedDriveRoot& operator=(const TScopedDriveRoot&) = delete;

private:
    std::size_t index_;
    std::optional<hostfile::THostPath> previous_;
};

} // namespace winpath_testing
