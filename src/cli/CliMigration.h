#pragma once
// One unattended migration, for one user or for every user of drive C:,
// made of the wizard's own steps (plan, check, copy, registration, delete,
// log). Everything is planned and checked for every user before anything
// is copied, each user's target folder is locked against other migrations
// from its check to the end, and the originals go to the trash only when
// every user's projects are copied, checked and registered.

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "migration/MigrationCopies.h"
#include "migration/NewCtrls.h"
#include "migration/PlanCheck.h"
#include "migration/TargetFolderLock.h"

#include <optional>
#include <vector>

class TCliMigration {
public:
    TCliMigration(const TCliOptions& options, TConsole& console);

    // Runs it with the tool's dialog seam installed; the report says what
    // was done (messages included).
    TCliReport Run();

private:
    struct TUser {
        TUserReport report;
        TMigrationCopies copies;
        TTargetFolderLock lock;   // from the check of the plan to the end of the run
    };

    TRunResult Migrate();
    bool ReadUsers();
    bool Plan(TUser& user, bool first);
    bool Refuse(TUser& user, const TPlanProblem& problem);
    std::optional<TPlanProblem> NameClashProblem(const std::vector<TNameClash>& clashes) const;
    bool MigrateUser(TUser& user, TFileOperation& floOpe);
    bool DeleteOriginals(TFileOperation& floOpe, int& deleteResult);
    bool WriteLog(TUser& user, TFileOperation& floOpe, std::optional<int> deleteResult);

    const TCliOptions& options_;
    TConsole& console_;
    TCliDialogs dialogs_;
    TCliReport report_;
    TPlanChecker checker_;
    std::vector<TUser> users_;
};
