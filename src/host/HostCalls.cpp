#include "host/HostCalls.h"

#include <utility>

namespace {

bool flushEnabled = true;

hostfile_testing::TFaultHook& FaultHook()
{
    static hostfile_testing::TFaultHook hook;
    return hook;
}

} // namespace

namespace hostfile::sys {

int InjectedFault(TCall call, const char* path)
{
    const auto& hook = FaultHook();
    return hook ? hook(call, path ? path : "") : 0;
}

bool FlushesEnabled()
{
    return flushEnabled;
}

} // namespace hostfile::sys

namespace hostfile_testing {

TScopedFaults::TScopedFaults(TFaultHook hook) : override_(FaultHook(), std::move(hook)) {}

TScopedNoFlush::TScopedNoFlush() : override_(flushEnabled, false) {}

} // namespace hostfile_testing
