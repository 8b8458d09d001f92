#include "platform/atomic_wait.h"

#include "platform/windows/windows_api.h"

// A plain poll: the waits are hand-overs between two threads of a test run, where a
// millisecond does not matter and a lost wake-up would hang the host.
void waitWhileEqual(const std::atomic<int>& value, int old) {
    while (value.load() == old) {
        Sleep(1);
    }
}

void wakeAllWaiters(std::atomic<int>&) {}
