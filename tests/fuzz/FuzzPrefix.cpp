/*
 * Builds a temporary prefix on the first call and returns the same one afterwards. Building it
 * also sets WINEPREFIX and the current folder for the whole process, so fuzz targets call it
 * before they use a Windows path.
 */
#include "FuzzPrefix.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

const TFuzzPrefix& FuzzPrefix()
{
    static const TFuzzPrefix prefix = [] {
        std::string templ = (fs::temp_directory_path() / "pelmor-fuzz-XXXXXX").string();
        if (!mkdtemp(templ.data()))
            throw std::runtime_error("mkdtemp failed");
        TFuzzPrefix p;
        p.root = templ;
        fs::create_directories(p.root + "/drive_c/Program Files/Pelmor");
        fs::create_directories(p.root + "/drive_c/users/u/AppData/Roaming/Pelmor");
        fs::create_directories(p.root + "/dosdevices");
        fs::create_directory_symlink("../drive_c", p.root + "/dosdevices/c:");
        fs::create_directory_symlink("/", p.root + "/dosdevices/z:");
        std::ofstream(p.root + "/drive_c/Program Files/Pelmor/a.prj") << "[Project]\r\nName=A\r\n";
        setenv("WINEPREFIX", p.root.c_str(), 1);
        // Resolves links in the temporary path too, so that driveC can be compared with resolved
        // host paths; root stays unresolved.
        p.driveC = fs::canonical(p.root + "/drive_c").string();
        fs::current_path(p.driveC + "/Program Files");
        return p;
    }();
    return prefix;
}
