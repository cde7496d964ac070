#pragma once
// What a run of the tool did, or would do: each user's result, plan and
// files, what of it was copied and registered, what went to the trash and
// what stayed, and every message. Paths are Windows paths in Shift-JIS, as
// everywhere inside the program; user names and messages are UTF-8. All
// become UTF-8 where they are written out.

#include "cli/RunEvents.h"
#include "platform/AnsiString.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class TRunResult {
    Done,          // every project of the list migrated for every selected user (and deleted, if asked)
    DryRun,        // planned and checked only, nothing in the way
    Partial,       // done, but the list names projects that could not be read
    Failed,        // a user failed; the report says how far each came
    Interrupted,   // stopped by a signal
    BadInput,      // the origin list cannot be read, or no such user: nothing was planned
};

enum class TUserResult {
    Done,          // copied, checked and registered
    Planned,       // a dry run found nothing in the way
    Failed,        // its check refused it, or its copy or registration failed
    NotStarted,    // an earlier user failed (without --keep-going), or the run was stopped first
    Interrupted,   // the run was stopped while this user's files were copied
    Skipped,       // left out by --user or --exclude-user
};

enum class TFileStatus {
    NotCopied,   // not attempted: planned only, or the run stopped first
    Copied,
    Identical,   // already at the target with the same bytes: counts as copied
    Replaced,    // a different file at the target was replaced (--replace always)
    Failed,
};

struct TFileReport {
    AnsiString from;
    AnsiString to;
    TFileStatus status = TFileStatus::NotCopied;
    std::uint64_t bytes = 0;               // the file's size
    std::optional<std::string> reason;     // why it failed
};

struct TRowReport {
    AnsiString origin;
    AnsiString target;
    std::vector<TFileReport> files;   // the files that exist, project file first
    bool registered = false;          // the target is in the target list, as read back whole
};

// What the check of a user's plan found, before anything was written.
struct TCheckReport {
    std::string code = "ok";          // "ok", or the stable code of the reason
    std::optional<std::string> message;
};

struct TCounts {
    std::size_t users = 0;
    std::size_t projects = 0;    // rows planned
    std::size_t migrated = 0;    // rows registered with every file at its target
    std::size_t files = 0;
    std::size_t copied = 0;
    std::size_t identical = 0;
    std::size_t replaced = 0;
    std::size_t failed = 0;
    std::uint64_t bytes = 0;     // written: copied and replaced files
    double seconds = 0;
    TCounts& operator+=(const TCounts& other);
};

struct TUserReport {
    std::string user;                 // UTF-8: as the user folder spells it, or the account's name
    AnsiString target;                // the target folder
    std::vector<TRowReport> rows;
    std::optional<AnsiString> log;    // the log's path, once written
    TCheckReport check;
    TUserResult result = TUserResult::NotStarted;
    std::optional<std::uint32_t> uid; // the account its work ran as
    double seconds = 0;               // spent on its check, copy, registration and log
};

TCounts CountsOf(const TUserReport& user);

// An original that did not go to the trash although --delete asked for it.
struct TKeptOriginal {
    AnsiString path;
    std::string code;     // "users-not-done", "interrupted", "delete-error", "trash-failed"
    std::string reason;
};

struct TCliReport {
    TRunResult result = TRunResult::Failed;
    AnsiString origin;
    std::vector<TUserReport> users;
    std::vector<AnsiString> deleted;      // originals now in the trash
    std::vector<TCliMessage> messages;
    std::size_t projectsNamed = 0;        // keys of the origin list's "Lists"
    std::size_t projectsRead = 0;         // of them, those read whole (16,384-byte key buffer)
    std::vector<TKeptOriginal> kept;      // originals --delete left in place, and why
    std::optional<int> signal;            // the signal that stopped the run
    double seconds = 0;
};

int ExitStatus(const TCliReport& report);
// The status of a result (an interrupted run's depends on its signal).
int ExitStatus(TRunResult result);

const char* ResultName(TRunResult result);
const char* UserResultName(TUserResult result);
const char* FileStatusName(TFileStatus status);

// The report as UTF-8 JSON.
std::string ReportJson(const TCliReport& report);

// The plan, for a person to review: each user's target folder, and each
// project with the files that go with it.
void PrintPlan(const TCliReport& report, std::ostream& out);

// The table at the end of a run: one line per user and the total.
std::string SummaryTable(const TCliReport& report);
