/*
 * Copies a file into a new one beside the target and gives it the target's name only after source
 * and copy have been checked. The source's identity must be the same before and after reading, so
 * a file changed meanwhile ends in kCopyMismatch rather than in a mixed copy. Any return before
 * the last step leaves the target untouched. A hook shared by the whole process can watch each
 * piece as it is written.
 */
#include "host/HostCopy.h"

#include "host/win32/Calls.h"
#include "host/win32/TempFile.h"
#include "host/win32/Win32.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace {

hostfile_testing::TPieceWrittenHook& PieceWrittenHook()
{
    // Made at first use, so it exists even when called while other static objects are still being
    // set up.
    static hostfile_testing::TPieceWrittenHook hook;
    return hook;
}

constexpr std::size_t kPiece = 1u << 20;
// Smaller pieces call the hook more often: a file of 1 MiB takes eight pieces instead of one.
constexpr std::size_t kHookedPiece = 128 * 1024;

} // namespace

namespace hostfile {

using win32::LastError;

TStatus CopyHostFile(const THostPath& source, const THostPath& target, bool replace, const TFileStatus* seen,
                     const TCopyProgress& progress)
{
    auto in = win32::OpenFileToRead(source);
    if (!in)
        return in.Error();
    // Checked against the file as it is after the copy.
    const TFileStatus before = seen ? *seen : in->status;
    // The caller's status may be older than this open; if another file has taken the name since,
    // the copy stops before anything is created.
    if (!before.identity.SameFile(in->status.identity))
        return TError {kCopyMismatch, source};

    auto copy = win32::TTempFile::Beside(target);
    if (!copy)
        return copy.Error();
    const auto& hook = PieceWrittenHook();
    const std::size_t piece = hook ? kHookedPiece : kPiece;
    const auto buffer = std::make_unique<char[]>(piece);
    std::uint64_t offset = 0;
    while (offset < before.Size()) {
        // Never asks beyond the size first seen: 2.5 MiB are read as 1, 1 and 0.5 MiB. Growth is
        // left to the identity check after the loop.
        const auto want = static_cast<DWORD>(std::min<std::uint64_t>(piece, before.Size() - offset));
        DWORD got = 0;
        if (!::ReadFile(in->handle.Get(), buffer.get(), want, &got, nullptr))
            return LastError(source);
        if (got == 0)
            break;   // it shrank meanwhile: the check below fails
        if (auto written = copy->Write(std::string_view(buffer.get(), got)); !written)
            return written;
        if (hook)
            hook(copy->Handle(), copy->Path().Text(), static_cast<std::int64_t>(offset), got);
        offset += got;
        if (progress)
            progress(offset);
    }
    // The whole source and nothing else: unchanged while we read it, and a
    // copy of exactly its size.
    auto after = win32::StatusOfHandle(in->handle.Get(), source);
    if (!after)
        return after.Error();
    auto copied = win32::StatusOfHandle(copy->Handle(), copy->Path());
    if (!copied)
        return copied.Error();
    // The first test catches a source that ended early, the second one that was changed while
    // being read, the third a copy whose size differs from what was read.
    if (offset != before.Size() || !(after->identity == before.identity) || copied->Size() != offset)
        return TError {kCopyMismatch, source};
    // Set after the last write, since a later write would change the time again.
    if (auto timed = win32::calls::SetModified(copy->Handle(), before.identity.modifiedNs, copy->Path()); !timed)
        return timed;
    // Marked before the file is put in place, so it never appears under the target's name without
    // its read-only attribute.
    if (before.NobodyMayWrite())
        if (auto marked = win32::calls::SetReadOnly(copy->Path(), true); !marked)
            return marked;
    return copy->PutInPlace(target, replace, false);
}

} // namespace hostfile

namespace hostfile_testing {

// Has to be in place before a copy starts, because CopyHostFile chooses its piece size only once.
TScopedPieceHook::TScopedPieceHook(TPieceWrittenHook hook) : override_(PieceWrittenHook(), std::move(hook)) {}

} // namespace hostfile_testing
