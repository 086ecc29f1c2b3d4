#pragma once
// A helper thread of the host layer (a write behind, a sync behind) that takes no signal:
// the door's handlers and its lock-wait wake-up are meant for the main thread.

#include <functional>
#include <thread>

// Throws std::system_error when no thread can be started.
std::thread StartThreadWithoutSignals(std::function<void()> body);
