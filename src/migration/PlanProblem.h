#pragma once
// Why a migration does not start: each reason the check of the plan (or the
// lock on the target folder) can give, with the box the user is shown and a
// code that stays the same for scripts whatever the words.

#include "migration/MigrationCopies.h"
#include "platform/AnsiString.h"
#include "platform/Dialogs.h"

#include <cstddef>
#include <cstdint>
#include <vector>

enum class TCheckCode {
    SharedTarget,              // two different files would become one target file
    RunFileName,               // a target would be the run's own list or log
    NotAFile,                  // a folder or the like stands where a file is to go
    DanglingLink,              // a link that leads nowhere stands there
    OriginUnreadable,          // a file to copy cannot be read
    TargetFolderUncreatable,   // the target folder is missing and cannot be made
    TargetNotWritable,         // a folder or file the run writes may not be written
    ReadOnlyFileSystem,        // ... because its file system is mounted read-only
    NoSpace,                   // the copies would not fit
    KeyNotStorable,            // a target cannot be a key of the project list
    ListTooLong,               // Pelmor could not read the whole target list afterwards
    NameClash,                 // a project name is already another project's (the tool's --on-name-clash fail)
    TargetBusy,                // another migration into the target folder is under way
    TargetUnlockable,          // the target folder cannot be locked against other migrations
    NothingToMigrate,          // no file to copy: the run would only rewrite what is there
};

// "no-space", "origin-unreadable", ...: lower case words joined by "-".
const char* CheckCodeName(TCheckCode code);

struct TPlanProblem {
    TCheckCode code;
    AnsiString caption;
    AnsiString message;
    unsigned style = MB_OK | MB_ICONERROR;
};

// A refusal of PlanMigrationCopies, in these terms.
TPlanProblem FromRefusal(const TPlanRefusal& refusal);

// The problems, each with its text. Paths are Windows paths; reason is the
// operation's own sentence for the system's error (FileErrorReason).
TPlanProblem OriginUnreadable(const AnsiString& origin, const AnsiString& reason);
TPlanProblem TargetFolderUncreatable(const AnsiString& folder, const AnsiString& reason);
TPlanProblem TargetNotWritable(const AnsiString& path, const AnsiString& reason);
TPlanProblem ReadOnlyFileSystem(const AnsiString& path);
TPlanProblem DanglingLinkAtTarget(const AnsiString& path);
TPlanProblem NoSpace(const AnsiString& folder, std::uint64_t needed, std::uint64_t available);
TPlanProblem KeyNotStorable(const AnsiString& target);
TPlanProblem ListTooLong(const AnsiString& listFile, std::size_t fit, std::size_t incoming);
TPlanProblem TargetBusy(const AnsiString& folder);
TPlanProblem TargetUnlockable(const AnsiString& folder, const AnsiString& reason);
TPlanProblem NothingToMigrate();

// A project name borne by two projects of the target list after the run.
struct TNameClash {
    AnsiString name;
    AnsiString project;    // the list key of the project that would have to take another name
    AnsiString other;      // the list key of the project that bears the name already
    bool incoming = true;  // false: the project asked about is one of the list's own, not a copy
};
TPlanProblem NameClashes(const std::vector<TNameClash>& clashes);

// An amount of bytes as a person reads it: "1.5 GB (1,610,612,736 バイト)".
AnsiString BytesText(std::uint64_t bytes);
// The same in short: "1.5 GB", or "512 バイト" below a kilobyte.
AnsiString ShortBytesText(std::uint64_t bytes);
