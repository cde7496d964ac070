#pragma once
// One unattended migration, for one user or for every user of drive C:,
// made of the wizard's own steps (plan, copy, check, registration, delete,
// log). Everything is planned and checked for every user before anything
// is copied, and the originals go to the trash only when every user's
// projects are copied, checked and registered.

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "migration/MigrationCopies.h"
#include "migration/NewCtrls.h"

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
    };

    TRunResult Migrate();
    bool ReadUsers();
    bool Plan(TUser& user, bool first);
    bool MigrateUser(TUser& user, TFileOperation& floOpe);
    bool DeleteOriginals(TFileOperation& floOpe, int& deleteResult);
    bool WriteLog(TUser& user, TFileOperation& floOpe, std::optional<int> deleteResult);

    const TCliOptions& options_;
    TConsole& console_;
    TCliDialogs dialogs_;
    TCliReport report_;
    std::vector<TUser> users_;
};
