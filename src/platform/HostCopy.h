#pragma once
// Copying one file between host paths, so that the target is either left as
// it was or holds exactly the source's bytes, with its modification time
// and permission bits.

#include "platform/HostResult.h"
#include "platform/Scoped.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace hostfile {

// The error code of a copy whose source changed while it was read, or whose
// copy did not come out at the source's size: no call failed, but the bytes
// cannot be trusted. Beyond every errno value.
inline constexpr int kCopyMismatch = 0x10000;

// Copies source to a new file in the target's folder and only then puts it
// in place; on any failure the new file goes and the target stays as it was.
// With replace false an existing target is never overwritten: EEXIST when
// the name is taken (also when it was taken meanwhile).
//
// What is checked: every write's count (a short or failed write fails the
// copy), the copy's size, and the source's size, modification and change
// times before and after (a source written to meanwhile fails it). The
// bytes are not read back: from the page cache that proves nothing about
// the disk. A write the disk itself fails later shows when the copies are
// flushed (Flush), which the caller does before it relies on them.
//
// seen: the source's status as the caller last saw it, if it did; the copy
// then also fails when the file opened is not that one, or has changed.
//
// progress, when given, hears the bytes copied so far after each piece; a
// large file then goes in pieces of a few megabytes, so that a caller on a
// window's thread can show how far it is and take its input meanwhile.
using TCopyProgress = std::function<void(std::uint64_t copied)>;
TStatus CopyFile(const std::string& source, const std::string& target, bool replace,
                 const struct stat* seen = nullptr, const TCopyProgress& progress = {});

} // namespace hostfile

namespace hostfile_testing {

// Called after each piece of a file has been written to its new copy. A
// test may change the source or the copy through it. copyPath is empty
// while the copy is an unnamed file.
using TPieceWrittenHook =
    std::function<void(int copyFd, const std::string& copyPath, off_t offset, std::size_t length)>;

// Installs a hook for its lifetime and puts back the one before.
class TScopedPieceHook {
public:
    explicit TScopedPieceHook(TPieceWrittenHook hook);

private:
    TScopedOverride<TPieceWrittenHook> override_;
};

} // namespace hostfile_testing
