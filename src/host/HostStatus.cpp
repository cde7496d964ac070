#include "host/HostStatus.h"

#include <cerrno>

namespace hostfile {

// The same on every system: only the status decides.
TStatus MayWriteInto(const THostPath& folder, const TFileStatus& status)
{
    if (status.kind != TFileKind::Folder)
        return TError {ENOTDIR, folder};
    if (status.NobodyMayWrite())
        return TError {EACCES, folder};
    return {};
}

} // namespace hostfile
