#include "host/HostCopy.h"

#include "host/posix/Calls.h"
#include "host/posix/Posix.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

using hostfile::THostPath;

hostfile_testing::TPieceWrittenHook& PieceWrittenHook()
{
    static hostfile_testing::TPieceWrittenHook hook;
    return hook;
}

// The kernel copies within the page cache, as cp does, in pieces large
// enough that a call costs nothing beside its bytes; without the hook a
// file goes in a few calls.
constexpr std::size_t kKernelPiece = 1u << 30;
constexpr std::size_t kHookedPiece = 128 * 1024;
// Told of after each piece, a copy is heard of about every few
// milliseconds on a local disk; the calls still cost nothing beside the
// bytes.
constexpr std::size_t kReportedPiece = 8u << 20;
// Where the kernel cannot copy (between some file systems), the bytes go
// through this buffer.
constexpr std::size_t kBufferSize = 1u << 20;

// Writes all of buffer at offset; a write that takes nothing fails as an
// input/output error rather than loop.
hostfile::TStatus WriteFully(int fd, const char* buffer, std::size_t length, off_t offset, const THostPath& path)
{
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = hostfile::sys::PWrite(fd, buffer + done, length - done, offset + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return hostfile::LastError(path);
        if (n == 0)
            return hostfile::TError {EIO, path};
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// The bytes of source from offset, into copyFd at the same offset: how many
// were copied (0 at the source's end), or the error.
class TPieceCopier {
public:
    TPieceCopier(int source, int copy, const THostPath& sourcePath, const THostPath& copyPath)
        : source_(source), copy_(copy), sourcePath_(sourcePath), copyPath_(copyPath)
    {
    }

    hostfile::TResult<std::size_t> Next(off_t offset, std::size_t want)
    {
        if (inKernel_) {
            for (;;) {
                off_t from = offset;
                off_t to = offset;
                const ssize_t n = hostfile::sys::CopyFileRange(source_, &from, copy_, &to, want);
                if (n > 0)
                    return static_cast<std::size_t>(n);
                if (n < 0 && errno == EINTR)
                    continue;
                // Nothing copied at the start of a file that has bytes: this
                // file system cannot do it, so we write them ourselves.
                const bool unsupported = n == 0 || errno == EXDEV || errno == EINVAL || errno == ENOSYS ||
                                         errno == EOPNOTSUPP;
                if (offset == 0 && unsupported) {
                    inKernel_ = false;
                    break;
                }
                if (n == 0)
                    return std::size_t {0};
                return hostfile::LastError(copyPath_);
            }
        }
        if (!buffer_)
            buffer_ = std::make_unique<char[]>(kBufferSize);
        want = std::min(want, kBufferSize);
        for (;;) {
            const ssize_t n = ::pread(source_, buffer_.get(), want, offset);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return hostfile::LastError(sourcePath_);
            if (n == 0)
                return std::size_t {0};
            const auto length = static_cast<std::size_t>(n);
            if (auto written = WriteFully(copy_, buffer_.get(), length, offset, copyPath_); !written)
                return written.Error();
            return length;
        }
    }

private:
    int source_;
    int copy_;
    const THostPath& sourcePath_;
    const THostPath& copyPath_;
    bool inKernel_ = true;
    std::unique_ptr<char[]> buffer_;
};

} // namespace

namespace hostfile {

TStatus CopyHostFile(const THostPath& source, const THostPath& target, bool replace, const TFileStatus* seen,
                     const TCopyProgress& progress)
{
    TFd in(::open(source.CStr(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.Valid())
        return LastError(source);
    TFileStatus before;
    if (seen) {
        before = *seen;   // checked against the file as it is after the copy
    } else {
        struct stat st {};
        if (::fstat(in.Get(), &st) != 0)
            return LastError(source);
        before = StatusFrom(st);
    }
    const auto size = static_cast<off_t>(before.Size());

    auto copy = TTempFile::Beside(target, !replace);
    if (!copy)
        return copy.Error();
    const THostPath& copyPath = copy->Path().Empty() ? target : copy->Path();

    const auto& hook = PieceWrittenHook();
    const std::size_t piece = hook ? kHookedPiece : progress ? kReportedPiece : kKernelPiece;
    TPieceCopier copier(in.Get(), copy->Fd(), source, copyPath);
    off_t offset = 0;
    while (offset < size) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece), size - offset));
        auto copied = copier.Next(offset, want);
        if (!copied)
            return copied.Error();
        if (*copied == 0)
            break;   // it shrank meanwhile: the check below fails
        if (hook)
            hook(copy->Fd(), copy->Path().Text(), offset, *copied);
        offset += static_cast<off_t>(*copied);
        if (progress)
            progress(static_cast<std::uint64_t>(offset));
    }

    // The whole source and nothing else: unchanged while we read it, and a
    // copy of exactly its size.
    struct stat after {};
    struct stat copied {};
    if (::fstat(in.Get(), &after) != 0)
        return LastError(source);
    if (::fstat(copy->Fd(), &copied) != 0)
        return LastError(copyPath);
    if (offset != size || !(StatusFrom(after).identity == before.identity) || copied.st_size != offset)
        return TError {kCopyMismatch, source};

    if (sys::FChmod(copy->Fd(), static_cast<mode_t>(before.mode & 0777)) != 0)
        return LastError(copyPath);
    const struct timespec times[2] = {{0, UTIME_OMIT}, TimespecFrom(before.identity.modifiedNs)};
    if (sys::FUtimens(copy->Fd(), times) != 0)
        return LastError(copyPath);
    return copy->PutInPlace(target, replace);
}

} // namespace hostfile

namespace hostfile_testing {

TScopedPieceHook::TScopedPieceHook(TPieceWrittenHook hook) : override_(PieceWrittenHook(), std::move(hook)) {}

} // namespace hostfile_testing
