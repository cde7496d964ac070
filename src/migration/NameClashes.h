#pragma once
// The project names that a migration's registration would find borne by
// two projects, found before anything is copied: the projects it adds
// against those the target list holds and against each other, and those
// the list holds against each other (its re-save asks about them too).

#include "migration/MigrationPlan.h"
#include "migration/PlanProblem.h"

#include <vector>

// rows: the rows to register, in order, each origin's project file read for
// its name (the copy will hold the same bytes). listedKeys: the target
// list's keys as a load of it sees them, in order.
std::vector<TNameClash> FindNameClashes(const MigrationPlan& rows, const std::vector<AnsiString>& listedKeys);
