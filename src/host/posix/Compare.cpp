#include "host/HostCompare.h"

#include "host/ComparePieces.h"
#include "host/posix/Posix.h"

#include <unistd.h>

namespace hostfile {

namespace {

// Reads up to length bytes, fewer only at the end of the file.
TResult<std::size_t> ReadFull(int fd, char* buffer, std::size_t length, const THostPath& path)
{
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

TResult<std::optional<TFileIdentity>> SameBytes(const THostPath& source, const THostPath& target)
{
    // A pipe put in either's place is refused at once rather than waited on.
    auto in = OpenRegularFile(source);
    if (!in)
        return in.Error();
    auto out = OpenRegularFile(target);
    if (!out)
        return out.Error();
    const TFileIdentity read = StatusFrom(in->st).identity;
    if (read.SameFile(StatusFrom(out->st).identity) || in->st.st_size != out->st.st_size)
        return std::optional<TFileIdentity>();

    const auto same = SamePieces([&](char* buffer, std::size_t length) { return ReadFull(in->fd.Get(), buffer, length, source); },
                                 [&](char* buffer, std::size_t length) { return ReadFull(out->fd.Get(), buffer, length, target); });
    if (!same)
        return same.Error();
    if (!*same)
        return std::optional<TFileIdentity>();
    // A source written to while it was read holds bytes that were not
    // compared: it counts as different, and is copied.
    struct stat sourceAfter {};
    if (::fstat(in->fd.Get(), &sourceAfter) != 0)
        return LastError(source);
    if (!(StatusFrom(sourceAfter).identity == read))
        return std::optional<TFileIdentity>();
    return std::optional<TFileIdentity>(read);
}

} // namespace hostfile
