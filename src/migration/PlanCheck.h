#pragma once
// The check of a migration's whole plan, before anything is written. Every
// reason for a run to stop halfway that can be seen in advance is looked
// for here (a file that cannot be read, a folder or file that may not be
// written, too little space, a target list Pelmor could not read whole...),
// so that a refused migration has copied, registered and deleted nothing.
// The wizard runs it on Finish; the command-line tool runs it for every
// user before its first copy, and for a dry run. It only reads.

#include "host/HostStatus.h"
#include "migration/MigrationCopies.h"
#include "migration/MigrationPlan.h"
#include "migration/PlanProblem.h"

#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

struct TPlanCheck {
    // The copies, as PlanMigrationCopies works them out.
    TMigrationCopies copies;
    // Why the migration may not start; nothing when it may.
    std::optional<TPlanProblem> problem;
    // The project names that registering the rows would find borne twice,
    // with the project that would be asked to take another. Not a reason to
    // refuse by itself: the registration asks for another name then.
    std::vector<TNameClash> nameClashes;
    // Pair by pair, when the checker counts identical targets as copied:
    // the origin as it was read, for a pair whose target already holds
    // exactly its bytes. Such a pair need not be copied, is not checked for
    // replacing and takes no space.
    std::vector<std::optional<hostfile::TFileIdentity>> identical;
    // Pair by pair, once the origins were read: each origin's size.
    std::vector<std::uint64_t> sizes;
};

// Bytes that the plans checked so far take, by file system.
using TSpaceTaken = std::map<std::uint64_t, std::uint64_t>;

// Checks the plans of one run, one target folder after another. The space
// that a plan takes is counted for the next plans on the same file system,
// so that plans that fit one by one but not together are refused.
class TPlanChecker {
public:
    TPlanChecker() = default;
    // Goes on from what the plans checked elsewhere (by another process) took.
    explicit TPlanChecker(TSpaceTaken taken) : taken_(std::move(taken)) {}

    TPlanCheck Check(const MigrationPlan& rows, const AnsiString& targetFolder);

    // A target that already holds its origin's bytes counts as copied (a
    // run stopped halfway, run again): see TPlanCheck::identical.
    void CountIdenticalAsCopied(bool on) { countIdentical_ = on; }

    const TSpaceTaken& Taken() const { return taken_; }

private:
    TSpaceTaken taken_;   // file system -> bytes of the plans passed so far
    bool countIdentical_ = false;
};

// The check of a run that has one target folder, as the wizard's has.
TPlanCheck CheckMigrationPlan(const MigrationPlan& rows, const AnsiString& targetFolder);
