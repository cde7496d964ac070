#pragma once
// The POSIX side of the stop signals: a worker process of the run is told
// of a signal the run receives (a signal sent to the run's process alone,
// by kill or a service manager, never reaches its workers by itself).

#include <sys/types.h>

namespace posix_stop {

// While registered, a stop signal this process receives is sent on to pid.
void Forward(pid_t pid);
void StopForwarding(pid_t pid);

// In a new worker: the signal its parent had already received, if any,
// is its own too, and it hears the signals from now on.
void ListenInWorker();

} // namespace posix_stop
