#pragma once
// Starting a thread the run cannot do without (the worker, an output writer, the monitor, a
// pump, a time-limited call's helper). Helper threads that only share out work are started by
// the thread pool, which does without those the system will not give.
#include <functional>
#include <thread>

// Runs `start`, which starts such a thread (std::thread throws std::system_error when it
// cannot). Where the system's limit on processes and threads is reached, it is tried again for
// a moment: threads this process has just joined leave the count a little later. Then, or on
// any other failure, throws HostError with one line that names the reason.
void StartNeeded( const std::function<void()>& start );

// A thread running `body`, started so.
std::thread NeededThread( const std::function<void()>& body );
