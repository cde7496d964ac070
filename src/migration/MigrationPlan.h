#pragma once
// What to migrate and where to: the default per-user target folder, and one
// row per project that the origin project list names.

#include "platform/AnsiString.h"

#include <cstddef>
#include <optional>
#include <vector>

struct MigrationRow {
    AnsiString origin;   // the origin list's key, exactly as spelled
    AnsiString target;   // the target folder, "\" and the origin's file name
};
using MigrationPlan = std::vector<MigrationRow>;

// Whether two plans hold the same rows, whatever their order: the rows a
// user has put in order against a plan read afresh.
bool SameRows(const MigrationPlan& a, const MigrationPlan& b);

// The application-data folder followed by "Pelmor" and "\".
AnsiString DefaultTargetFolder(const AnsiString& appDataFolder);

// The plan for an origin list file and a target folder text; nothing when
// the origin list file does not exist (a folder does not count). Reads only.
std::optional<MigrationPlan> BuildMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder);

// The same, with what the reading could not take: the keys of "Lists"
// come through a buffer of 16,384 bytes, so a long list gives only its
// first projects, and the last key it gives may be cut short. A cut key is
// never a row: it would name a file that is not the project's.
struct TPlanReading {
    MigrationPlan plan;
    std::size_t projectsRead = 0;     // keys that came through whole
    std::size_t projectsInList = 0;   // keys of "Lists" in all
};
std::optional<TPlanReading> ReadMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder);

// What the user is told when the list holds more projects than were read;
// nothing when every project was read.
std::optional<AnsiString> UnreadProjectsMessage(const TPlanReading& reading);
AnsiString UnreadProjectsCaption();
