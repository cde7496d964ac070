#pragma once
// The project names that a migration's registration would find borne by
// two projects, found before anything is copied, each with the project the
// registration would ask to take another name: the re-save of the target
// list asks, in list order, about each of its projects (a copy onto a
// listed project among them) whose name another bears; then each project
// added under a name already borne is asked about.

#include "migration/MigrationPlan.h"
#include "migration/PlanProblem.h"

#include <vector>

// rows: the rows to register, in order, each origin's project file read for
// its name (the copy will hold the same bytes). listedKeys: the target
// list's keys as a load of it sees them, in order.
std::vector<TNameClash> FindNameClashes(const MigrationPlan& rows, const std::vector<AnsiString>& listedKeys);
