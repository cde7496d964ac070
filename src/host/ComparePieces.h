#pragma once
// The byte comparison of two open files that every system's SameBytes
// shares; each system reads its own kind of open file.

#include "host/HostResult.h"

#include <cstddef>
#include <cstring>
#include <vector>

namespace hostfile {

// Whether two readers give the same bytes to their end. Each read(buffer,
// length) gives up to length bytes, fewer only at the end of its file.
template <typename ReadA, typename ReadB>
TResult<bool> SamePieces(ReadA&& readA, ReadB&& readB)
{
    constexpr std::size_t kPiece = 1 << 16;
    std::vector<char> a(kPiece);
    std::vector<char> b(kPiece);
    for (;;) {
        const auto gotA = readA(a.data(), kPiece);
        if (!gotA)
            return gotA.Error();
        const auto gotB = readB(b.data(), kPiece);
        if (!gotB)
            return gotB.Error();
        if (*gotA != *gotB || std::memcmp(a.data(), b.data(), *gotA) != 0)
            return false;
        if (*gotA < kPiece)
            return true;
    }
}

} // namespace hostfile
