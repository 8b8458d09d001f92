#pragma once

// A host that drives the library from several threads: an event callback that any thread may
// enter, and reply checks per command.

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/e2e_host.h"

namespace threads {

// Events seen by threadSafeCallback, from every thread.
extern std::atomic<int> eventsSeen;
// Called (when set) with each event before threadSafeCallback answers it with null. Set it
// before the threads start.
extern std::function<void(const std::string& eventText)> onEvent;
char* threadSafeCallback(const char* eventText);

// Initialize on the laptop fixture tree with the callback: on-line, where no tests are offered,
// or off-line without a display, where every run of the pointer test fails at once.
void startSession(bool offline = false);

// Runs `body(index)` on `count` threads at once and joins them.
void onThreads(int count, const std::function<void(int)>& body);

}  // namespace threads
