/*
 * Makes one temporary home folder on the first call, points HOME at it for the rest of the
 * process, and empties it on every call.
 */
#include "support/ThrowawayHome.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

namespace {

struct THome {
    THome()
    {
        std::string templ = (fs::temp_directory_path() / "pelmor-home-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp failed");
        path = templ;
        setenv("HOME", path.c_str(), 1);
        unsetenv("XDG_DATA_HOME");
    }
    ~THome()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

} // namespace

const std::string& FreshThrowawayHome()
{
    // Built on the first call, so HOME changes only then; its destructor removes the folder at
    // normal process exit.
    static THome home;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(home.path, ec))
        fs::remove_all(entry.path(), ec);
    return home.path;
}
