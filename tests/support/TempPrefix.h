#pragma once
// A throwaway Wine-style prefix: <root>/drive_c with dosdevices/c: -> ../drive_c
// and z: -> /, and WINEPREFIX pointed at it for the object's lifetime.
// On Windows <root> is in the temporary folder (GetTempPathW) and drive C:
// of the test's own process has <root>/drive_c as its root meanwhile; the
// other drives stay the system's (under Wine, Z: is /).

#include "platform/AnsiString.h"

#include <memory>
#include <string>

class TTempPrefix {
public:
    // Under the system's temporary folder, or under base.
    TTempPrefix();
    explicit TTempPrefix(const std::string& base);
    ~TTempPrefix();
    TTempPrefix(const TTempPrefix&) = delete;
    TTempPrefix& operator=(const TTempPrefix&) = delete;

    const std::string& Root() const { return root_; }
    std::string DriveC() const { return root_ + "/drive_c"; }

    // Host path of a Windows path on C: given in UTF-8 ("C:\\a\\b" -> <drive_c>/a/b).
    std::string HostOfC(const std::string& utf8WindowsPath) const;

    // Adds a drive letter (lower case) whose root is hostFolder.
    void AddDrive(char letter, const std::string& hostFolder) const;

private:
    std::string root_;
    std::string oldPrefix_;
    bool hadPrefix_ = false;
    struct TDrives;   // on Windows, the drives given roots of their own
    std::unique_ptr<TDrives> drives_;
};

// File helpers for tests, on host paths.
std::string ReadHostFile(const std::string& hostPath);
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
bool HostExists(const std::string& hostPath);
void MakeHostDirs(const std::string& hostPath);
