#pragma once
// Whether a file already holds another file's bytes: what lets a run that
// was stopped halfway be run again without copying anything twice.

#include "host/HostPath.h"
#include "host/HostResult.h"
#include "host/HostStatus.h"

#include <optional>

namespace hostfile {

// The source as it was read, when target is a different file that holds
// exactly the source's bytes and the source did not change while it was
// read; nothing when the bytes differ (or target is the source itself).
// Both are opened for reading only, following links, so every rule of the
// system on reading them has its say.
TResult<std::optional<TFileIdentity>> SameBytes(const THostPath& source, const THostPath& target);

} // namespace hostfile
