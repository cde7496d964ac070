/*
 * Holds the one pointer that the scoped installer overrides and OperationProgress() reads, null
 * until then.
 */
#include "platform/OperationProgress.h"

namespace shellop {

namespace {

IOperationProgress*& Installed()
{
    // Not thread_local: all threads share this pointer.
    static IOperationProgress* progress = nullptr;
    return progress;
}

} // namespace

IOperationProgress* OperationProgress()
{
    return Installed();
}

TScopedOperationProgress::TScopedOperationProgress(IOperationProgress& progress) : override_(Installed(), &progress) {}

} // namespace shellop
