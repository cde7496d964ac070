#pragma once
// Where the users' work is done. A run as root does each user's work as
// the account that owns the user's folder, in a process of its own for each
// account (Accounts.h); every other run does it in its own process. Either
// way the run sees one worker per account and calls the steps of each user
// through it, in the users' order.

#include "cli/CliDialogs.h"
#include "cli/CliOptions.h"
#include "cli/RunEvents.h"
#include "cli/StopRequest.h"
#include "cli/UserWork.h"

#include <cstddef>
#include <map>
#include <memory>
#include <optional>

class IWorker {
public:
    virtual ~IWorker() = default;
    // user: the run's number for the user, the same in every step.
    virtual TUserOutcome Check(std::size_t user, const TUserChoice& choice, const TSpaceTaken& taken) = 0;
    virtual TUserOutcome Migrate(std::size_t user) = 0;
    virtual TUserOutcome WriteLog(std::size_t user, std::optional<int> deleteResult) = 0;
};

// The work done in this process, with these dialogs and events.
class TLocalWorker final : public IWorker {
public:
    TLocalWorker(const TCliOptions& options, TCliDialogs& dialogs, IRunEvents& events, const IStopRequest& stop);

    TUserOutcome Check(std::size_t user, const TUserChoice& choice, const TSpaceTaken& taken) override;
    TUserOutcome Migrate(std::size_t user) override;
    TUserOutcome WriteLog(std::size_t user, std::optional<int> deleteResult) override;

private:
    TUserWork& Work(std::size_t user);

    const TCliOptions& options_;
    TCliDialogs& dialogs_;
    IRunEvents& events_;
    const IStopRequest& stop_;
    std::map<std::size_t, std::unique_ptr<TUserWork>> works_;
};
