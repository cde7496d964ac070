#pragma once
// Copying one file between host paths, so that the target is either left as
// it was or holds exactly the source's bytes, with its modification time
// and permission bits.

#include "host/HostPath.h"
#include "host/HostResult.h"
#include "host/HostStatus.h"
#include "host/Scoped.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostfile {

// Copies source to a new file in the target's folder and only then puts it
// in place; on any failure the new file goes and the target stays as it was.
// With replace false an existing target is never overwritten: EEXIST when
// the name is taken (also when it was taken meanwhile).
//
// What is checked: every write's count (a short or failed write fails the
// copy), the copy's size, and the source's identity, size, modification and
// change times before and after (a source written to meanwhile fails it,
// with kCopyMismatch). The bytes are not read back: from the page cache
// that proves nothing about the disk. A write the disk itself fails later
// shows when the copies are flushed (Flush), which the caller does before
// it relies on them.
//
// seen: the source's status as the caller last saw it, if it did; the copy
// then also fails when the file opened is not that one, or has changed.
//
// progress, when given, hears the bytes copied so far after each piece; a
// large file then goes in pieces of a few megabytes, so that a caller on a
// window's thread can show how far it is and take its input meanwhile.
using TCopyProgress = std::function<void(std::uint64_t copied)>;
TStatus CopyHostFile(const THostPath& source, const THostPath& target, bool replace,
                     const TFileStatus* seen = nullptr, const TCopyProgress& progress = {});

// An open file as the host names it: a descriptor, or a Windows handle.
#ifdef _WIN32
using TNativeHandle = void*;
#else
using TNativeHandle = int;
#endif

} // namespace hostfile

namespace hostfile_testing {

// Called after each piece of a file has been written to its new copy. A
// test may change the source or the copy through it. copyPath is empty
// while the copy is an unnamed file.
using TPieceWrittenHook = std::function<void(hostfile::TNativeHandle copy, const std::string& copyPath,
                                             std::int64_t offset, std::size_t length)>;

// Installs a hook for its lifetime and puts back the one before.
class TScopedPieceHook {
public:
    explicit TScopedPieceHook(TPieceWrittenHook hook);

private:
    TScopedOverride<TPieceWrittenHook> override_;
};

} // namespace hostfile_testing
