#pragma once
// A worker in another process: the run's requests and the worker's
// answers, events and outcomes, as framed messages over a channel. The
// channel itself (a socket, a pipe) is the system's; the messages are the
// same everywhere. Windows paths travel as the bytes they are.

#include "cli/RunEvents.h"
#include "cli/Worker.h"

#include <map>
#include <memory>
#include <optional>
#include <string>

class IChannel {
public:
    virtual ~IChannel() = default;
    // False when the other side is gone.
    virtual bool Send(const std::string& message) = 0;
    // Nothing when the other side is gone.
    virtual std::optional<std::string> Receive() = 0;
};

// In the worker's process: answers the run's requests with worker, until
// the run ends them or goes.
void ServeWorker(IChannel& channel, IWorker& worker);

// In the worker's process: its events, sent on to the run.
class TChannelEvents final : public IRunEvents {
public:
    explicit TChannelEvents(IChannel& channel) : channel_(channel) {}
    void Tell(const TCliMessage& message) override;
    void Status(const std::string& text, bool verbose) override;
    void ProgressBegin(const TProgressPlan& plan) override;
    void ProgressStep(const std::string& item, std::uint64_t bytes) override;
    void ProgressEnd() override;

private:
    IChannel& channel_;
};

// In the run's process: a worker in another process. A worker that goes
// away unexpectedly fails the step it was asked for, with a message that
// names who.
class TRemoteWorker final : public IWorker {
public:
    TRemoteWorker(std::unique_ptr<IChannel> channel, IRunEvents& events, std::string who);
    ~TRemoteWorker() override;   // ends the worker's requests

    TUserOutcome Check(std::size_t user, const TUserChoice& choice, const TSpaceTaken& taken) override;
    TUserOutcome Migrate(std::size_t user) override;
    TUserOutcome WriteLog(std::size_t user, std::optional<int> deleteResult) override;

private:
    TUserOutcome Ask(const std::string& request, std::size_t user);

    std::unique_ptr<IChannel> channel_;
    IRunEvents& events_;
    std::string who_;
    std::map<std::size_t, TUserReport> last_;   // each user's report as last heard
};
