/*
 * Keeps one work object for each user number, made by the check and reused by the copy and the
 * log, so that these find the plan and the folder lock the check left.
 */
#include "cli/Worker.h"

#include <stdexcept>

TLocalWorker::TLocalWorker(const TCliOptions& options, TCliDialogs& dialogs, IRunEvents& events,
                           const IStopRequest& stop)
    : options_(options), dialogs_(dialogs), events_(events), stop_(stop)
{
}

TUserOutcome TLocalWorker::Check(std::size_t user, const TUserChoice& choice, const TSpaceTaken& taken)
{
    auto& work = works_[user];
    // Checking a user again replaces the earlier object, and its lock goes with it.
    work = std::make_unique<TUserWork>(options_, choice, dialogs_, events_, stop_);
    return work->Check(taken);
}

TUserOutcome TLocalWorker::Migrate(std::size_t user)
{
    return Work(user).Migrate();
}

TUserOutcome TLocalWorker::WriteLog(std::size_t user, std::optional<int> deleteResult)
{
    return Work(user).WriteLog(deleteResult);
}

TUserWork& TLocalWorker::Work(std::size_t user)
{
    const auto it = works_.find(user);
    if (it == works_.end())
        throw std::logic_error("a step of a user whose plan was not checked");
    return *it->second;
}
