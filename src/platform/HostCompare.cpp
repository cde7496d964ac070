/*
 * Compares two regular files piece by piece and, when they match, returns the snapshot of the
 * source that was compared. An empty optional means they do not count as the same; an error means
 * one could not be opened or read.
 */
#include "platform/HostCompare.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace hostfile {

namespace {

TResult<TFd> OpenForReading(const std::string& path, struct stat& st)
{
    TFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (!fd.Valid())
        return LastError(path);
    if (::fstat(fd.Get(), &st) != 0)
        return LastError(path);
    // The type is taken from the open descriptor, so it describes the very file that will be read,
    // whatever the path names by then.
    if (!S_ISREG(st.st_mode))
        return TError {S_ISDIR(st.st_mode) ? EISDIR : EINVAL, path};
    return fd;
}

// Reads up to length bytes, fewer only at the end of the file.
TResult<std::size_t> ReadFull(int fd, char* buffer, std::size_t length, const std::string& path)
{
    // read may return less than asked before the end of the file. Filling the whole buffer keeps
    // both files' pieces aligned, and lets the caller take a short count as the end.
    std::size_t got = 0;
    while (got < length) {
        const ssize_t n = ::read(fd, buffer + got, length - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return LastError(path);
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

} // namespace

TResult<std::optional<TFileSnapshot>> SameBytes(const std::string& source, const std::string& target)
{
    struct stat sourceBefore {};
    struct stat targetSt {};
    auto in = OpenForReading(source, sourceBefore);
    if (!in)
        return in.Error();
    auto out = OpenForReading(target, targetSt);
    if (!out)
        return out.Error();
    // One file reached by two names also gives the empty result, without reading it.
    if ((sourceBefore.st_dev == targetSt.st_dev && sourceBefore.st_ino == targetSt.st_ino) ||
        sourceBefore.st_size != targetSt.st_size)
        return std::optional<TFileSnapshot>();

    constexpr std::size_t kPiece = 1 << 16;
    std::vector<char> a(kPiece);
    std::vector<char> b(kPiece);
    for (;;) {
        const auto gotA = ReadFull(in->Get(), a.data(), kPiece, source);
        if (!gotA)
            return gotA.Error();
        const auto gotB = ReadFull(out->Get(), b.data(), kPiece, target);
        if (!gotB)
            return gotB.Error();
        if (*gotA != *gotB || std::memcmp(a.data(), b.data(), *gotA) != 0)
            return std::optional<TFileSnapshot>();
        // A file of 70000 bytes ends on its second piece, of 4464 bytes; one of exactly 65536
        // needs another round that reads 0.
        if (*gotA < kPiece)
            break;
    }
    // A source written to while it was read holds bytes that were not
    // compared: it counts as different, and is copied.
    struct stat sourceAfter {};
    if (::fstat(in->Get(), &sourceAfter) != 0)
        return LastError(source);
    const TFileSnapshot read = SnapshotOf(sourceBefore);
    if (!(SnapshotOf(sourceAfter) == read))
        return std::optional<TFileSnapshot>();
    return std::optional<TFileSnapshot>(read);
}

} // namespace hostfile
