#pragma once
// A throwaway folder in the system's temporary folder (GetTempPathW, on
// drive C: under Wine), removed with everything in it when the object goes.
// Paths are UTF-8 Windows paths, the host's own.

#include "host/HostPath.h"

#include <string>

class TTempFolder {
public:
    TTempFolder();
    ~TTempFolder();
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    const hostfile::THostPath& Path() const { return path_; }
    // name (may hold "\") inside the folder.
    hostfile::THostPath operator/(const std::string& name) const { return path_.Join(name); }

private:
    hostfile::THostPath path_;
};

// File helpers for tests, by the C++ library rather than the host layer.
std::string ReadWinFile(const hostfile::THostPath& path);
void WriteWinFile(const hostfile::THostPath& path, const std::string& bytes);
bool WinExists(const hostfile::THostPath& path);
