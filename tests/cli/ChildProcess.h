#pragma once
// Runs a program as a child process with an environment of its own and
// gives back its exit status and what it wrote. The test process's own
// environment is not touched.

#include <sys/types.h>

#ifdef _WIN32
// Windows has no user ids: a run that asks to switch to one is refused.
using uid_t = unsigned;
#endif

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct TChildRun {
    std::string program;
    std::vector<std::string> args;
    // Changes to the inherited environment: a value sets, nothing unsets.
    std::map<std::string, std::optional<std::string>> env;
    std::optional<uid_t> runAs;   // a user id to switch to first (needs root)
    // A signal sent to the child once its standard error holds this text.
    // Its standard error is then a pipe of one page that is read as it
    // comes, so a child that writes a line per file stays within a few
    // lines of the text when the signal arrives.
    std::optional<std::pair<int, std::string>> signalAfter;
};

struct TChildResult {
    int status = -1;   // the exit status, or -signal when a signal ended it
    std::string out;
    std::string err;
};

TChildResult RunChild(const TChildRun& run);
