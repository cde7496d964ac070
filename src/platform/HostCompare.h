#pragma once
// The comparison of two host files lives in the host layer (host/HostCompare.h).

#include "host/HostCompare.h"

#include <string>

namespace hostfile {

// The same for two host paths' texts, as a test or a tool has them.
inline TResult<std::optional<TFileIdentity>> SameBytes(const std::string& source, const std::string& target)
{
    return SameBytes(THostPath(source), THostPath(target));
}

} // namespace hostfile
