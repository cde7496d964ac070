#pragma once
// One user's migration, step by step, in the process that does that
// user's work: the check of the plan (with the lock on the target folder),
// the copy, the registration and the log. The run calls the steps of every
// user in turn, through a worker (Worker.h), so that it can stop between
// them, go on past a user who failed, and send the originals to the trash
// itself once every user is done.

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/CliReport.h"
#include "cli/RunEvents.h"
#include "cli/StopRequest.h"
#include "host/HostStatus.h"
#include "migration/MigrationCopies.h"
#include "migration/PlanCheck.h"
#include "migration/TargetFolderLock.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class TFileOperation;

// The file operation as the tool runs it: like the wizard's, with the
// progress shown and target folders made without asking.
void SetUpFileOperation(TFileOperation& floOpe);

// Whose migration, as the run names it.
struct TUserChoice {
    std::string name;                   // UTF-8, as the user folder spells it; empty: the account doing the work
    std::optional<AnsiString> target;   // unset: that account's default target folder
};

// What one step of a user's work leaves, for the run.
struct TUserOutcome {
    TUserReport report;   // the user's report so far
    bool ok = false;      // the step went through
    // The originals as the copies read them (and as they were compared with
    // targets that already held their bytes): only these may go to the trash.
    std::vector<hostfile::TFileIdentity> read;
    // After a check: what the plans checked so far take, and how many of
    // the origin list's projects were read (of how many it names).
    TSpaceTaken taken;
    std::size_t projectsRead = 0;
    std::size_t projectsNamed = 0;
};

class TUserWork {
public:
    TUserWork(const TCliOptions& options, TUserChoice choice, TCliDialogs& dialogs, IRunEvents& events,
              const IStopRequest& stop);
    TUserWork(const TUserWork&) = delete;
    TUserWork& operator=(const TUserWork&) = delete;

    // Plans and checks; on success the target folder stays locked until
    // this object goes.
    TUserOutcome Check(const TSpaceTaken& taken);
    // Copies what is not at its target yet and registers every project.
    TUserOutcome Migrate();
    // Writes the log; deleteResult is the trash step's result when the
    // originals were to go.
    TUserOutcome WriteLog(std::optional<int> deleteResult);

private:
    TUserOutcome Outcome(bool ok);
    bool Refuse(const TPlanProblem& problem);
    std::optional<TPlanProblem> NameClashProblem(const std::vector<TNameClash>& clashes);
    std::vector<TCopyPair> PairsToCopy() const;
    void Tell(const char* code, TSeverity severity, std::string text, const char* english = nullptr);
    void SetContext(const char* activity, const char* errorCode, const char* english);
    void NoteTime(double began);

    const TCliOptions& options_;
    TUserChoice choice_;
    TCliDialogs& dialogs_;
    IRunEvents& events_;
    const IStopRequest& stop_;
    TUserReport report_;
    TMigrationCopies copies_;
    std::vector<std::optional<hostfile::TFileIdentity>> identical_;   // by pair
    std::vector<bool> existed_;                                       // by pair: a target was there
    std::vector<std::pair<std::size_t, std::size_t>> fileOf_;         // by pair: row and file in the report
    TTargetFolderLock lock_;
    std::vector<hostfile::TFileIdentity> read_;
};
