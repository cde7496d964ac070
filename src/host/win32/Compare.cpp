#include "host/HostCompare.h"

#include "host/ComparePieces.h"
#include "host/win32/Win32.h"

#include <windows.h>

namespace hostfile {

namespace {

using win32::LastError;

// Reads up to length bytes, fewer only at the end of the file.
TResult<std::size_t> ReadFull(void* file, char* buffer, std::size_t length, const THostPath& path)
{
    std::size_t got = 0;
    while (got < length) {
        DWORD n = 0;
        if (!::ReadFile(file, buffer + got, static_cast<DWORD>(length - got), &n, nullptr))
            return LastError(path);
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

} // namespace

TResult<std::optional<TFileIdentity>> SameBytes(const THostPath& source, const THostPath& target)
{
    auto in = win32::OpenFileToRead(source);
    if (!in)
        return in.Error();
    auto out = win32::OpenFileToRead(target);
    if (!out)
        return out.Error();
    const TFileIdentity read = in->status.identity;
    if (read.SameFile(out->status.identity) || in->status.Size() != out->status.Size())
        return std::optional<TFileIdentity>();

    const auto same = SamePieces([&](char* buffer, std::size_t length) { return ReadFull(in->handle.Get(), buffer, length, source); },
                                 [&](char* buffer, std::size_t length) { return ReadFull(out->handle.Get(), buffer, length, target); });
    if (!same)
        return same.Error();
    if (!*same)
        return std::optional<TFileIdentity>();
    // A source written to while it was read holds bytes that were not
    // compared: it counts as different, and is copied.
    const auto after = win32::StatusOfHandle(in->handle.Get(), source);
    if (!after)
        return after.Error();
    if (!(after->identity == read))
        return std::optional<TFileIdentity>();
    return std::optional<TFileIdentity>(read);
}

} // namespace hostfile
