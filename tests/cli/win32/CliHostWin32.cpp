#include "cli/CliHost.h"

#include "support/TempPrefix.h"
#include "support/ThrowawayHome.h"

#include <windows.h>

// The tool sees the system's own drive C:, not the one the test's process
// is given: it is handed the real Windows paths of the prefix's files,
// which lie in the temporary folder, on that drive.

std::string EntryState(const std::filesystem::directory_entry& entry)
{
    WIN32_FILE_ATTRIBUTE_DATA data {};
    ::GetFileAttributesExW(entry.path().c_str(), GetFileExInfoStandard, &data);
    const auto time = (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                      data.ftLastWriteTime.dwLowDateTime;
    return std::to_string(data.dwFileAttributes) + " " + std::to_string(time);
}

std::string ToolHome(const TTempPrefix&)
{
    // Wine's, whose trash is the Recycle Bin, emptied for each test.
    return FreshThrowawayHome();
}

std::string ToolPathOf(const TTempPrefix& prefix, const std::string& windowsPath)
{
    // Only drive C: is the test's.
    if (windowsPath.size() < 2 || windowsPath[1] != ':' || (windowsPath[0] != 'C' && windowsPath[0] != 'c'))
        return windowsPath;
    std::string path = prefix.HostOfC(windowsPath);
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}
