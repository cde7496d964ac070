#pragma once
// The tool's command line: the origin list, where to migrate to, and the
// answers that a person would give to the questions of a migration.

#include "platform/AnsiString.h"

#include <optional>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

// The exit statuses, which scripts rely on.
constexpr int kExitDone = 0;     // everything done, or a dry run that found nothing in the way
constexpr int kExitFailed = 1;   // the migration failed; nothing was deleted
constexpr int kExitUsage = 2;    // bad usage, or an origin list that cannot be read
// A run stopped by a signal exits with 128 and the signal's number, as a
// shell reports a program the signal ended: 130 (SIGINT), 143 (SIGTERM),
// 129 (SIGHUP).
constexpr int kExitSignalBase = 128;

// A target file that already exists: the run fails before anything is
// copied, or the copy replaces it.
enum class TReplacePolicy { Never, Always };

// A project name that another project of the target list already bears:
// the registration fails, or the name gets the first free number.
enum class TClashPolicy { Fail, Rename };

// How much the tool tells on standard error.
enum class TVerbosity {
    Quiet,     // errors only
    Normal,    // what each user's run does, warnings, progress, the summary
    Verbose,   // every step and every file as well
};

struct TCliOptions {
    AnsiString originList;              // Windows path
    std::optional<AnsiString> target;   // Windows path; unset: the user's default target folder
    bool allUsers = false;
    bool deleteOriginals = false;
    bool dryRun = false;
    TReplacePolicy replace = TReplacePolicy::Never;
    TClashPolicy onNameClash = TClashPolicy::Fail;
    std::optional<std::string> jsonFile;   // a path of this system, "-" for standard output
    // With allUsers: only these user folders (when any are given), less the
    // excluded ones. Names as the folders of C:\users spell them (UTF-8),
    // matched without regard to ASCII letter case, as Windows matches them.
    std::vector<std::string> users;
    std::vector<std::string> excludedUsers;
    bool keepGoing = false;                // a user who fails does not stop the others
    TVerbosity verbosity = TVerbosity::Normal;
    std::optional<std::string> logFile;    // every step with its time, UTF-8, appended
};

// The command line ends the program at once: help or version (status 0),
// or bad usage (kExitUsage), with its text already written.
struct TCommandLineExit {
    int status = kExitUsage;
};

using TCommandLine = std::variant<TCliOptions, TCommandLineExit>;

// Parses the arguments (UTF-8). Help and version go to out, usage errors
// to err. Paths without a Shift-JIS form are bad usage: they can name no
// file of the old installation.
TCommandLine ParseCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
