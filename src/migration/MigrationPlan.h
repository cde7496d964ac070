#pragma once
// What to migrate and where to: the default per-user target folder, and one
// row per project that the origin project list names.

#include "platform/AnsiString.h"

#include <optional>
#include <vector>

struct MigrationRow {
    AnsiString origin;   // the origin list's key, exactly as spelled
    AnsiString target;   // the target folder, "\" and the origin's file name
};
using MigrationPlan = std::vector<MigrationRow>;

// The application-data folder followed by "Pelmor" and "\".
AnsiString DefaultTargetFolder(const AnsiString& appDataFolder);

// The plan for an origin list file and a target folder text; nothing when
// the origin list file does not exist (a folder does not count). Reads only.
std::optional<MigrationPlan> BuildMigrationPlan(const AnsiString& originListFile, const AnsiString& targetFolder);
