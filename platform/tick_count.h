#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start; wraps around after about 49.7 days.
uint32_t tickCount();

// Milliseconds from `start` to `end`, correct across one wrap-around of the tick.
inline uint32_t ticksBetween(uint32_t start, uint32_t end) {
    return end - start;
}
