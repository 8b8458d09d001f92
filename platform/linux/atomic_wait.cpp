/*
 * Forwards both calls to std::atomic's own wait and notification.
 */
#include "platform/atomic_wait.h"

void waitWhileEqual(const std::atomic<int>& value, int old) {
    value.wait(old);
}

void wakeAllWaiters(std::atomic<int>& value) {
    value.notify_all();
}
