// Any bytes as a Windows path: what it resolves to never leaves the root of
// the drive that it names.

#include "FuzzPrefix.h"
#include "platform/WinPath.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const TFuzzPrefix& prefix = FuzzPrefix();
    const AnsiString path(reinterpret_cast<const char*>(data), size);
    const auto host = winpath::ToHostPath(path);
    if (!host)
        return 0;

    // Drive letter given: the result lies under that drive's root.
    // Otherwise it lies under the root of C: (the current folder's drive)
    // or, for Z:, anywhere on the host.
    std::string root = prefix.driveC;
    const bool driveLetter = size >= 2 && path[1] == ':' &&
                             ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (driveLetter) {
        const char letter = static_cast<char>(path[0] | 0x20);
        if (letter == 'z')
            return 0;
        if (letter != 'c')
            std::abort();   // no other drive exists
    }
    if (host->compare(0, root.size(), root) != 0 || (host->size() > root.size() && (*host)[root.size()] != '/'))
        std::abort();
    if (host->find("/../") != std::string::npos || host->find("/./") != std::string::npos)
        std::abort();
    return 0;
}
