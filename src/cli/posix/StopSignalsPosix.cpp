#include "cli/StopRequest.h"
#include "cli/posix/StopSignalsPosix.h"

#include <signal.h>

#include <array>
#include <atomic>

namespace {

volatile sig_atomic_t stopSignal = 0;

// The workers to tell, fixed slots so the handler needs no allocation.
constexpr std::size_t kMaxForwards = 64;
std::array<std::atomic<pid_t>, kMaxForwards> forwards {};

void OnStopSignal(int signal)
{
    if (stopSignal == 0)
        stopSignal = signal;
    for (const std::atomic<pid_t>& pid : forwards)
        if (const pid_t target = pid.load(); target > 0)
            ::kill(target, signal);
}

class TSignals final : public IStopRequest {
public:
    int Signal() const override { return stopSignal; }
};

void Install()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted calls go on: the run looks at the request between files.
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

} // namespace

const IStopRequest& StopSignals()
{
    static const TSignals signals;
    return signals;
}

void ListenForStopSignals()
{
    Install();
}

namespace posix_stop {

void Forward(pid_t pid)
{
    for (std::atomic<pid_t>& slot : forwards) {
        pid_t free = 0;
        if (slot.compare_exchange_strong(free, pid))
            break;
    }
    // A signal that came before the worker was registered reaches it now.
    if (stopSignal != 0)
        ::kill(pid, stopSignal);
}

void StopForwarding(pid_t pid)
{
    for (std::atomic<pid_t>& slot : forwards) {
        pid_t taken = pid;
        slot.compare_exchange_strong(taken, 0);
    }
}

void ListenInWorker()
{
    // The worker's own workers would be none; it forwards to nobody.
    for (std::atomic<pid_t>& slot : forwards)
        slot.store(0);
    Install();
}

} // namespace posix_stop
