#include "migration/TargetFolderLock.h"

#include "host/HostStatus.h"
#include "platform/PathResolver.h"
#include "platform/ShellFileOperation.h"

#include <cerrno>
#include <string>
#include <thread>
#include <utility>

namespace {

using hostfile::TFolderLock;

std::chrono::milliseconds& LockWait()
{
    static std::chrono::milliseconds wait {3000};
    return wait;
}

// The locks of one attempt: shared on every folder above the nearest
// existing one, from the top down, then that one itself exclusive.
hostfile::TResult<std::vector<TFolderLock>> TryLocks(const hostfile::THostPath& host)
{
    std::vector<TFolderLock> locks;
    const auto nearest = hostfile::NearestFolder(host);
    if (!nearest)
        return locks;   // nothing can be made there: the check says so
    std::vector<hostfile::THostPath> above;
    for (hostfile::THostPath folder = *nearest; !folder.IsRoot() && folder.Text() != ".";) {
        folder = folder.Folder();
        above.push_back(folder);
    }
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        auto lock = TFolderLock::Try(*it, TFolderLock::TMode::Shared);
        if (lock)
            locks.push_back(std::move(*lock));
        else if (lock.Error().code == EWOULDBLOCK)
            return lock.Error();
        // A folder this process may not open cannot be locked by the others
        // either; the folder itself decides.
    }
    auto own = TFolderLock::Try(*nearest, TFolderLock::TMode::Exclusive);
    if (!own)
        return own.Error();
    locks.push_back(std::move(*own));
    return locks;
}

} // namespace

std::optional<TPlanProblem> TTargetFolderLock::Take(const AnsiString& targetFolder)
{
    Release();
    const auto host = winpath::HostPathOf(targetFolder);
    if (!host)
        return std::nullopt;
    const auto deadline = std::chrono::steady_clock::now() + LockWait();
    for (;;) {
        auto locks = TryLocks(*host);
        if (locks) {
            locks_ = std::move(*locks);
            return std::nullopt;
        }
        if (locks.Error().code != EWOULDBLOCK)
            return TargetUnlockable(targetFolder, FileErrorReason(locks.Error().code));
        if (std::chrono::steady_clock::now() >= deadline)
            return TargetBusy(targetFolder);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

namespace migration_testing {
TScopedLockWait::TScopedLockWait(std::chrono::milliseconds wait) : override_(LockWait(), wait) {}
} // namespace migration_testing
