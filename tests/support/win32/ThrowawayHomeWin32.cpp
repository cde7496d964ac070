#include "support/ThrowawayHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string_view>

// Wine keeps the Recycle Bin in the trash of the home folder that it was
// started with (scripts/wine-run.sh gives it one of its own), and names
// that folder in WINEHOMEDIR: the tests' home is that folder, and emptying
// its trash empties the Recycle Bin. A home set later would not move the
// Recycle Bin, so nothing is set.

namespace fs = std::filesystem;

namespace {

std::string HomeOfWine()
{
    // "\??\Z:\home\..."
    const char* home = std::getenv("WINEHOMEDIR");
    const std::string_view device = "\\??\\";
    if (!home || std::string_view(home).substr(0, device.size()) != device)
        throw std::runtime_error("the tests' Recycle Bin is Wine's: run them under scripts/wine-run.sh");
    return std::string(home + device.size());
}

} // namespace

const std::string& FreshThrowawayHome()
{
    static const std::string home = HomeOfWine();
    std::error_code ec;
    const fs::path trash = fs::path(std::u8string(home.begin(), home.end())) / ".local" / "share" / "Trash";
    // Wine looks for the trash's folders once per process: they are made
    // again where a test put a file in the trash's place.
    if (!fs::is_directory(trash, ec))
        fs::remove_all(trash, ec);
    for (const char* part : {"files", "info"}) {
        fs::create_directories(trash / part, ec);
        for (const auto& item : fs::directory_iterator(trash / part, ec))
            fs::remove_all(item.path(), ec);
    }
    return home;
}
