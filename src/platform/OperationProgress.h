#pragma once
// What a running shell file operation tells of its progress, and how it
// learns that it is to stop. A window that runs a long copy on its own
// thread hears of each file, and of each piece of a large one, and can
// paint and take its input meanwhile. Installed for a while, as the copy
// record is. The operation's own progress display (none under FOF_SILENT)
// is another matter: this one is the caller's.

#include "host/Scoped.h"
#include "platform/AnsiString.h"

#include <cstddef>
#include <cstdint>

namespace shellop {

class IOperationProgress {
public:
    virtual ~IOperationProgress() = default;

    // The operation has checked its files and is about to work on them:
    // how many, and their bytes (a delete counts none).
    virtual void Begin(std::size_t files, std::uint64_t bytes) = 0;
    // Work on the next file starts (its Windows path and bytes); the one
    // before, if any, is done with. False: the operation stops here,
    // before this file, and reports itself aborted.
    virtual bool File(const AnsiString& path, std::uint64_t bytes) = 0;
    // Bytes of the current file copied so far, between its pieces.
    virtual void Bytes(std::uint64_t done) = 0;
    // The operation has done all it will. Never throws.
    virtual void End() noexcept = 0;
};

// The installed one, or nothing.
IOperationProgress* OperationProgress();

// Installs one for its lifetime and puts back the one before.
class TScopedOperationProgress {
public:
    explicit TScopedOperationProgress(IOperationProgress& progress);

private:
    TScopedOverride<IOperationProgress*> override_;
};

} // namespace shellop
