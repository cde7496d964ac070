#pragma once
// Every system call by which the program changes a file goes through the
// host's calls: settings writes, text saves, copies, folders made, deletes
// and the trash. One door makes one place to ask "what can fail while files
// change?", and lets a test fail any one of these calls to show that
// nothing is lost then. The advisory lock that keeps two migrations out of
// one folder comes through here too: it changes no file, but a run must
// hold when it fails.
//
// Each host's implementation asks InjectedFault before each such call and
// fails it, as the system would, with the error number it gives.

#include "host/Scoped.h"

#include <functional>

namespace hostfile::sys {

// The kinds of call, as a fault can be aimed at them.
enum class TCall {
    Create,     // a new file, named or not
    Write,
    Copy,       // a copy made by the system itself
    Rename,
    Link,       // an unnamed file given its name
    Truncate,
    Mkdir,
    Unlink,     // a file or a folder removed
    Chmod,      // permission bits or owner set
    Times,
    Sync,       // a flush to the disk
    Lock,
};

// The error number that a test has aimed at this call, or 0 to let it
// run. path is the call's path where it has one (the target of a rename).
int InjectedFault(TCall call, const char* path = nullptr);

// Whether a flush is to reach the disk (TScopedNoFlush turns it off).
bool FlushesEnabled();

} // namespace hostfile::sys

namespace hostfile_testing {

// Asked before each call: the error number to fail it with, or 0 to let it
// run. path is the call's path where it has one, otherwise empty.
using TFaultHook = std::function<int(hostfile::sys::TCall call, const char* path)>;

// Installs a hook for its lifetime and puts back the one before.
class TScopedFaults {
public:
    explicit TScopedFaults(TFaultHook hook);

private:
    TScopedOverride<TFaultHook> override_;
};

// Makes flushes report success without flushing anything, for its
// lifetime: for measuring what the flushes cost, and for tests that run a
// migration thousands of times. A fault aimed at them still fails them.
class TScopedNoFlush {
public:
    TScopedNoFlush();

private:
    TScopedOverride<bool> override_;
};

} // namespace hostfile_testing
