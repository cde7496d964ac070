#pragma once
// What Finish does: confirm, copy the projects and their sibling files in
// one shell copy, register the copies in the target list, optionally send
// the originals to the trash, write the log "tarvex.txt" and end.

#include "migration/MigrationPlan.h"
#include "migration/NewCtrls.h"
#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <vector>

// What the wizard gives the run when Finish is pressed.
struct TMigrationRequest {
    MigrationPlan rows;              // in displayed order, top to bottom
    AnsiString targetFolder;         // edtTarget's text, exactly as typed
    bool deleteOriginals = false;    // CheckBox2
    TFileOperation* floOpe = nullptr;
    HWND owner = nullptr;            // the main window, owner of every message box
    std::function<void()> terminate; // ends the application after the handler
};

// The sibling files of a project, in the order in which they are planned.
inline const std::vector<AnsiString> kSiblingExtensions = {".upd", ".log", ".tbl", ".tat"};

// Runs the migration. Exceptions from registering or saving the log leave
// it; everything done before them stays done, and terminate is not called.
void RunMigration(const TMigrationRequest& request);

// The steps of the run, for callers that take them one at a time.
// Empties floOpe's lists and plans every row's project file and siblings
// that exist, row by row.
void PlanCopies(const MigrationPlan& rows, TFileOperation& floOpe);
// Registers every row's target in the target folder's "_pelmor.prj".
void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder);

// The log's lines for the plan held in floOpe's lists. deleteResult is the
// delete's result when the originals were to be deleted.
std::vector<AnsiString> BuildMigrationLog(const TFileOperation& floOpe, std::optional<int> deleteResult);
