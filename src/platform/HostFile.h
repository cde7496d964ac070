#pragma once
// Host files live in the host layer (host/HostFile.h, host/HostStatus.h).

#include "host/HostFile.h"
#include "host/HostStatus.h"

#include <string>

namespace hostfile {

// The file system that holds a folder named by its text, as a test or a
// tool has it.
inline TResult<TSpace> SpaceAt(const std::string& folder)
{
    return SpaceAt(THostPath(folder));
}

} // namespace hostfile
