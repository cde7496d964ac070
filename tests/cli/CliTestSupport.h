#pragma once
// An old installation in a throwaway prefix, and the tool run on it as a
// child process with that prefix and a home folder of its own.

#include "ChildProcess.h"
#include "support/TempPrefix.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

// Skips the test on Windows, with the reason it cannot run there.
#ifdef _WIN32
#define SKIP_ON_WINDOWS(reason) GTEST_SKIP() << reason
#else
#define SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

// Windows paths in these tests are written in UTF-8, as the tool's
// arguments and report have them.
inline const std::string kOld = "C:\\Program Files\\Pelmor\\";
inline const std::string kOriginList = kOld + "_pelmor.prj";

// The old installation's files besides the list, in the order in which a
// migration copies them, with their bytes.
struct TOldFile {
    std::string name;
    std::string bytes;
};
const std::vector<TOldFile>& OldFiles();

// "C:\users\<user>\AppData\Roaming\Pelmor\".
std::string UserTarget(const std::string& user);

class TCliFixture {
public:
    TCliFixture();

    std::string Host(const std::string& windowsPath) const { return prefix.HostOfC(windowsPath); }
    // The same file as the tool, a process of its own, names it.
    std::string Tool(const std::string& windowsPath) const;
    void Put(const std::string& windowsPath, const std::string& bytes) const;
    std::string Read(const std::string& windowsPath) const;
    bool Exists(const std::string& windowsPath) const;

    // User folders under C:\users with AppData\Roaming.
    void MakeUsers(const std::vector<std::string>& names) const;

    TChildResult RunTool(std::vector<std::string> args, std::optional<uid_t> runAs = std::nullopt) const;
    // The run RunTool makes, for a test to add to.
    TChildRun ToolRun(std::vector<std::string> args) const;
    nlohmann::json Report() const;

    // Names of the files in the home folder's trash, sorted.
    std::vector<std::string> Trashed() const;

    // Every entry under drive C: and the home folder: kind, bytes and time.
    std::map<std::string, std::string> Snapshot() const;

    // The project list's keys in a target folder, in order.
    std::vector<std::string> ListedProjects(const std::string& targetFolder) const;

    TTempPrefix prefix;
    std::string home;
    std::string reportFile;   // outside drive C: and the home folder
};

// The paths whose entries differ between two snapshots (contents are
// never printed: some are binary).
std::vector<std::string> Differences(const std::map<std::string, std::string>& before,
                                     const std::map<std::string, std::string>& after);
