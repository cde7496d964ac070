#pragma once
// A request to stop the run: on POSIX systems SIGINT, SIGTERM or SIGHUP.
// The run stops after the file being copied (each copy is whole or not
// there at all), never starts the trash after it, writes its report and
// exits with 128 and the signal's number.

class IStopRequest {
public:
    virtual ~IStopRequest() = default;
    // The signal that asked the run to stop, or 0 while none has.
    virtual int Signal() const = 0;
};

// The stop requests this process receives; nothing is asked before
// ListenForStopSignals.
const IStopRequest& StopSignals();

// From now on SIGINT, SIGTERM and SIGHUP ask the run to stop instead of
// ending the process; the first one received is the one reported.
void ListenForStopSignals();
