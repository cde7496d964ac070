// Listens for the tool's stop requests as the tool does, says so, and
// tells which signal the run was asked to stop with: run by
// stop-request.sh, which presses Ctrl-C the way Wine does it for a
// terminal (SIGINT to the process, CTRL_C_EVENT for the program).

#include "cli/StopRequest.h"

#include <chrono>
#include <cstdio>
#include <thread>

int main()
{
    ListenForStopSignals();
    std::printf("listening\n");
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (StopSignals().Signal() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Still here: the event asked, it did not end the process.
    std::printf("signal %d\n", StopSignals().Signal());
    return 0;
}
