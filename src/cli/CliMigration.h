#pragma once
// One unattended migration, for one user or for the users of drive C:,
// made of the wizard's own steps (plan, check, copy, registration, delete,
// log). Every selected user's plan is checked before anything is copied,
// each user's work is done as the account that owns the user's folder,
// each target folder is locked against other migrations from its check to
// the end, and the originals go to the trash, as the caller, only when
// every selected user's projects are copied, checked and registered. A
// stop request ends the run between files and never starts the trash.

#include "cli/Accounts.h"
#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/Console.h"
#include "cli/StopRequest.h"
#include "cli/Worker.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TCliMigration {
public:
    TCliMigration(const TCliOptions& options, TConsole& console, IAccounts& accounts = SystemAccounts(),
                  const IStopRequest& stop = StopSignals());

    // Runs it with the tool's dialog seam installed; the report says what
    // was done (messages included).
    TCliReport Run();

private:
    struct TUser {
        TUserChoice choice;
        TUserReport report;
        bool selected = true;
        std::optional<std::string> refusal;   // why it cannot be worked on at all (its folder's name)
        IWorker* worker = nullptr;
    };

    TRunResult Migrate();
    bool ReadUsers();
    bool StartWorkers();
    bool CheckUsers();
    void MigrateUsers();
    bool DeleteOriginals(int& deleteResult);
    void KeepOriginals(const char* code, const std::string& reason);
    bool WriteLogs(std::optional<int> deleteResult);
    bool Stopped();
    void Take(TUser& user, TUserOutcome outcome);
    std::vector<TUser*> Selected();
    void Tell(const char* code, TSeverity severity, std::string text, const std::optional<std::string>& user = {});

    const TCliOptions& options_;
    TConsole& console_;
    IAccounts& accounts_;
    const IStopRequest& stop_;
    TCliDialogs dialogs_;
    TLocalWorker local_;
    std::map<std::uint32_t, std::unique_ptr<IWorker>> workers_;   // by account
    TCliReport report_;
    std::vector<TUser> users_;
    std::vector<hostfile::TFileIdentity> read_;   // the originals as every user's work read them
    bool interrupted_ = false;
};
