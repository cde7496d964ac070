#include "platform/HostCopy.h"

#include "platform/HostCalls.h"
#include "platform/HostFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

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

bool SameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Unchanged(const struct stat& before, const struct stat& after)
{
    return after.st_dev == before.st_dev && after.st_ino == before.st_ino && after.st_size == before.st_size &&
           SameTime(after.st_mtim, before.st_mtim) && SameTime(after.st_ctim, before.st_ctim);
}

// Writes all of buffer at offset; a write that takes nothing fails as an
// input/output error rather than loop.
hostfile::TStatus WriteFully(int fd, const char* buffer, std::size_t length, off_t offset, const std::string& path)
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
    TPieceCopier(int source, int copy, const std::string& sourcePath, const std::string& copyPath)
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
    const std::string& sourcePath_;
    const std::string& copyPath_;
    bool inKernel_ = true;
    std::unique_ptr<char[]> buffer_;
};

} // namespace

namespace hostfile {

TStatus CopyFile(const std::string& source, const std::string& target, bool replace, const struct stat* seen,
                 const TCopyProgress& progress)
{
    TFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!in.Valid())
        return LastError(source);
    struct stat before {};
    if (seen)
        before = *seen;   // checked against the file as it is after the copy
    else if (::fstat(in.Get(), &before) != 0)
        return LastError(source);

    auto copy = TTempFile::Beside(target, !replace);
    if (!copy)
        return copy.Error();
    const std::string& copyPath = copy->Path().empty() ? target : copy->Path();

    const auto& hook = PieceWrittenHook();
    const std::size_t piece = hook ? kHookedPiece : progress ? kReportedPiece : kKernelPiece;
    TPieceCopier copier(in.Get(), copy->Fd(), source, copyPath);
    off_t offset = 0;
    while (offset < before.st_size) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(piece), before.st_size - offset));
        auto copied = copier.Next(offset, want);
        if (!copied)
            return copied.Error();
        if (*copied == 0)
            break;   // it shrank meanwhile: the check below fails
        if (hook)
            hook(copy->Fd(), copy->Path(), offset, *copied);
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
    if (offset != before.st_size || !Unchanged(before, after) || copied.st_size != offset)
        return TError {kCopyMismatch, source};

    if (sys::FChmod(copy->Fd(), before.st_mode & 0777) != 0)
        return LastError(copyPath);
    const struct timespec times[2] = {{0, UTIME_OMIT}, before.st_mtim};
    if (sys::FUtimens(copy->Fd(), times) != 0)
        return LastError(copyPath);
    return copy->PutInPlace(target, replace);
}

} // namespace hostfile

namespace hostfile_testing {

TScopedPieceHook::TScopedPieceHook(TPieceWrittenHook hook) : override_(PieceWrittenHook(), std::move(hook)) {}

} // namespace hostfile_testing
