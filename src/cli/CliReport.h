#pragma once
// What a run of the tool did, or would do: the plan of each user, what of
// it was copied and registered, what went to the trash, and every message.
// Texts are Windows paths and messages in Shift-JIS, as everywhere inside
// the program; they become UTF-8 only where they are written out.

#include "platform/AnsiString.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

enum class TRunResult {
    Done,       // every user's projects copied, checked and registered (and deleted, if asked)
    DryRun,     // planned and checked only
    Failed,     // stopped; the report says how far it came
    BadInput,   // the origin list cannot be read: nothing was planned
};

struct TFileReport {
    AnsiString from;
    AnsiString to;
};

struct TRowReport {
    AnsiString origin;
    AnsiString target;
    std::vector<TFileReport> files;   // the files that exist, project file first
    bool registered = false;          // the target is in the target list
};

// What the check of a user's plan found, before anything was written.
struct TCheckReport {
    std::string code = "ok";          // "ok", or the stable code of the reason (CheckCodeName)
    std::optional<AnsiString> message;
};

struct TUserReport {
    AnsiString user;
    AnsiString target;                // the target folder
    std::vector<TRowReport> rows;
    std::optional<AnsiString> log;    // the log's path, once written
    TCheckReport check;
};

struct TCliReport {
    TRunResult result = TRunResult::Failed;
    AnsiString origin;
    std::vector<TUserReport> users;
    std::vector<AnsiString> deleted;    // originals now in the trash
    std::vector<AnsiString> messages;
};

int ExitStatus(TRunResult result);

// The report as UTF-8 JSON.
std::string ReportJson(const TCliReport& report);

// The plan, for a person to review: each user's target folder, and each
// project with the files that go with it.
void PrintPlan(const TCliReport& report, std::ostream& out);
