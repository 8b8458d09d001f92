#pragma once

#include <atomic>

// Waiting for another thread to change a value. std::atomic's own wait can miss a wake-up where
// the C++ runtime has no native address wait (GCC 12 on mingw-w64), so the library and its
// tests wait through these two.

// Blocks while `value` still holds `old`; may return early, so callers check the value again.
void waitWhileEqual(const std::atomic<int>& value, int old);
// Wakes every thread waiting on `value` after it has been changed.
void wakeAllWaiters(std::atomic<int>& value);
