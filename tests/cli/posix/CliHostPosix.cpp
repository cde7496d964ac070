/*
 * Describes directory entries and names paths for tests on POSIX, where Windows paths reach the
 * tool unchanged.
 */
#include "cli/CliHost.h"

#include "support/TempPrefix.h"

#include <sys/stat.h>

// The tool is started with the prefix's WINEPREFIX, so its drive C: is the
// test's.

std::string EntryState(const std::filesystem::directory_entry& entry)
{
    const std::string path = entry.path().string();
    // lstat describes a link itself, so a change to the file it points to leaves the link's state
    // alone, while a new target shows in the text appended below.
    struct stat st {};
    ::lstat(path.c_str(), &st);
    std::string state =
        std::to_string(st.st_mode) + " " + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec);
    if (entry.is_symlink())
        state += " -> " + std::filesystem::read_symlink(entry.path()).string();
    return state;
}

std::string ToolHome(const TTempPrefix& prefix)
{
    const std::string home = prefix.Root() + "/home";
    MakeHostDirs(home);
    return home;
}

std::string ToolPathOf(const TTempPrefix&, const std::string& windowsPath)
{
    return windowsPath;
}
