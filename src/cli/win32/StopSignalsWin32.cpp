// The stop requests on Windows: the console's Ctrl-C and Ctrl-Break, and
// the closing of its window, the user's logging off or the system's
// shutting down. They are told in the signals' terms of the report and of
// the exit status: a key pressed is SIGINT, the others SIGTERM.

#include "cli/StopRequest.h"

#include <windows.h>

#include <atomic>
#include <csignal>

namespace {

std::atomic<int> stopSignal {0};

BOOL WINAPI OnConsoleEvent(DWORD event)
{
    const bool key = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    int expected = 0;
    stopSignal.compare_exchange_strong(expected, key ? SIGINT : SIGTERM);
    if (!key) {
        // The system ends the process as soon as this returns: waiting here
        // gives the run the time the system grants to finish its file,
        // its report and its log. The run's own exit ends this thread.
        ::Sleep(INFINITE);
    }
    return TRUE;
}

class TConsoleEvents final : public IStopRequest {
public:
    int Signal() const override { return stopSignal.load(); }
};

} // namespace

const IStopRequest& StopSignals()
{
    static const TConsoleEvents events;
    return events;
}

void ListenForStopSignals()
{
    ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}
