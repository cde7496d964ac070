#pragma once
// Whether a file already holds another file's bytes: what lets a run that
// was stopped halfway be run again without copying anything twice.

#include "platform/HostFile.h"
#include "platform/HostResult.h"

#include <optional>
#include <string>

namespace hostfile {

// The source as it was read, when target is a different file that holds
// exactly the source's bytes and the source did not change while it was
// read; nothing when the bytes differ (or target is the source itself).
// Both are opened for reading only, following links, so every rule of the
// system on reading them has its say.
TResult<std::optional<TFileSnapshot>> SameBytes(const std::string& source, const std::string& target);

} // namespace hostfile
