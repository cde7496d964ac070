/*
 * Builds a prefix folder under a fresh unique name, links c: and z: into its dosdevices, and
 * points WINEPREFIX at it until the destructor puts the old value back and deletes the tree.
 * Further drives are just more links in the same dosdevices folder.
 */
#include "support/TempPrefix.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace fs = std::filesystem;

// A prefix's drives are its dosdevices links.
struct TTempPrefix::TDrives {};

TTempPrefix::TTempPrefix() : TTempPrefix(fs::temp_directory_path().string()) {}

TTempPrefix::TTempPrefix(const std::string& base)
{
    std::string templ = (fs::path(base) / "pelmor-prefix-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    root_ = templ;
    fs::create_directories(root_ + "/drive_c");
    fs::create_directories(root_ + "/dosdevices");
    fs::create_directory_symlink("../drive_c", root_ + "/dosdevices/c:");
    fs::create_directory_symlink("/", root_ + "/dosdevices/z:");
    // Unset and set to an empty text are different states, so a flag beside the text tells the
    // destructor which one to bring back.
    if (const char* old = std::getenv("WINEPREFIX")) {
        hadPrefix_ = true;
        oldPrefix_ = old;
    }
    setenv("WINEPREFIX", root_.c_str(), 1);
}

TTempPrefix::~TTempPrefix()
{
    if (hadPrefix_)
        setenv("WINEPREFIX", oldPrefix_.c_str(), 1);
    else
        unsetenv("WINEPREFIX");
    std::error_code ec;
    // Give back write rights that a test took away, so everything goes.
    for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Setting permissions follows a link, so z: would otherwise change the mode of the host's
        // root folder.
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(root_, ec);
}

void TTempPrefix::AddDrive(char letter, const std::string& hostFolder) const
{
    fs::create_directory_symlink(hostFolder, root_ + "/dosdevices/" + std::string(1, letter) + ":");
}
