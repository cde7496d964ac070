#pragma once
// One migration per target folder at a time.
//
// A migration holds this lock from the check of its plan to its end, in the
// wizard and in the command-line tool alike, and registration relies on it:
// while it is held no other migration writes the target folder's list, so
// what the project manager read of the list is still what the list holds.
// Two runs into one folder without it interleave their writes of the list
// and lose each other's entries.
//
// The lock is advisory (flock), so it holds between processes and users,
// and nothing is written for it: a target folder still to be made is
// locked through the nearest folder that exists, and every folder above
// that is locked shared, so a run that starts after the folder was made
// still meets the run that is making it.

#include "migration/PlanProblem.h"
#include "host/HostFile.h"
#include "host/Scoped.h"

#include <chrono>
#include <optional>
#include <vector>

class TTargetFolderLock {
public:
    TTargetFolderLock() = default;
    TTargetFolderLock(const TTargetFolderLock&) = delete;
    TTargetFolderLock& operator=(const TTargetFolderLock&) = delete;
    TTargetFolderLock(TTargetFolderLock&&) = default;
    TTargetFolderLock& operator=(TTargetFolderLock&&) = default;

    // Locks targetFolder (edtTarget's text), waiting a short, bounded time
    // for a migration under way there to end. The reason when it cannot.
    // A folder that names nothing is not locked: the check of the plan
    // refuses it.
    std::optional<TPlanProblem> Take(const AnsiString& targetFolder);

    bool Held() const { return !locks_.empty(); }
    void Release() { locks_.clear(); }

private:
    std::vector<hostfile::TFolderLock> locks_;
};

namespace migration_testing {
// How long a lock waits for another migration, for its lifetime.
class TScopedLockWait {
public:
    explicit TScopedLockWait(std::chrono::milliseconds wait);

private:
    TScopedOverride<std::chrono::milliseconds> override_;
};
} // namespace migration_testing
