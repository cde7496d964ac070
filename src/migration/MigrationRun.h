#pragma once
// What Finish does: confirm, copy the projects and their sibling files in
// one shell copy, register the copies in the target list, optionally send
// the originals to the trash, write the log "tarvex.txt" and end.

#include "migration/MigrationCopies.h"
#include "migration/MigrationPlan.h"
#include "migration/MigrationProgress.h"
#include "migration/NewCtrls.h"
#include "platform/Dialogs.h"

#include <functional>
#include <optional>
#include <stdexcept>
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

// Runs the migration. Exceptions from registering or saving the log leave
// it; everything done before them stays done, and terminate is not called.
void RunMigration(const TMigrationRequest& request);

// The same, telling progress of each step and of each file copied. A stop
// that progress grants (during the copy) ends the copy after its current
// file; the run then takes back the files it made, registers and deletes
// nothing, tells the user that nothing was migrated and returns without
// terminate. progress may be null.
void RunMigration(const TMigrationRequest& request, TMigrationProgress* progress);

// The steps of the run, for callers that take them one at a time.

// Empties floOpe's lists and puts the pairs in them, in order.
void PlanCopies(const std::vector<TCopyPair>& pairs, TFileOperation& floOpe);

// After the copy: the first pair of floOpe's lists whose target is not a
// file of its origin's size and modification time, as the copy left it.
std::optional<TCopyPair> FirstUnconfirmedCopy(const TFileOperation& floOpe);

// A registration after which the list, read back whole, does not name every
// row: another writer changed it meanwhile, or it cannot hold them all.
// what() is the message in ANSI bytes.
class ERegistrationIncomplete : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Registers every row's target in the target folder's "_pelmor.prj", then
// makes the list durable (raising the list's write error when it cannot)
// and reads it back: ERegistrationIncomplete unless it names every row.
// The caller holds the target folder (TTargetFolderLock), as a run does.
void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder);
// The same, telling step how many rows are added so far: after the list is
// prepared (0) and after each row.
void RegisterProjects(const MigrationPlan& rows, const AnsiString& targetFolder,
                      const std::function<void(std::size_t added)>& step);

// The originals of floOpe's FromFiles that are still in their place (a
// link that leads nowhere counts), in order: after a delete, those it left.
std::vector<AnsiString> OriginalsInPlace(const TFileOperation& floOpe);

// The log's lines for the plan held in floOpe's lists. deleteResult is the
// delete's result when the originals were to be deleted. After a delete
// that did not complete, the originals that went and those that stayed are
// listed under headings of their own.
std::vector<AnsiString> BuildMigrationLog(const TFileOperation& floOpe, std::optional<int> deleteResult);

// Saves the log into the target folder and makes it durable; raises the
// file-creation error when it cannot. Gives the log's path.
AnsiString SaveMigrationLog(const std::vector<AnsiString>& lines, const AnsiString& targetFolder);

// The copy error box's text and caption.
AnsiString CopyErrorText();
AnsiString CopyErrorCaption();
