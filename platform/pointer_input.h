#pragma once

#include <cstdint>

// One timed report of a pointing device as the window system gave it, before any rule of the
// pointer test looks at it.

enum class PointerInputKind { press, release, wheel, motion };

// Button numbers, X11's numbering on every platform.
inline constexpr int kPointerButtonLeft = 1;
inline constexpr int kPointerButtonMiddle = 2;
inline constexpr int kPointerButtonRight = 3;
inline constexpr int kPointerButtonBack = 8;
inline constexpr int kPointerButtonForward = 9;

struct PointerInputEvent {
    // Milliseconds on the window system's input clock (the X server's time, GetMessageTime);
    // it wraps, so only differences between two times mean anything.
    uint32_t time = 0;
    // The device that sent it, numbered by the backend; 0 when the platform cannot tell.
    int source = 0;
    PointerInputKind kind = PointerInputKind::press;
    int button = 0;  // press and release
    int step = 0;    // wheel: +1 one detent up (away from the user), -1 one down
    int dx = 0;      // motion: the device's own counts, without acceleration
    int dy = 0;
    int pane = -1;  // the pane under the pointer when it came (kLeftPane, kRightPane), or -1
    // Where the device's pointer is after it, in the main window (which covers the screen),
    // when the platform tells.
    bool positioned = false;
    int x = 0;
    int y = 0;
};

// Milliseconds from `earlier` to `later` on the wrapping input clock.
inline uint32_t pointerMillisecondsBetween(uint32_t earlier, uint32_t later) {
    return later - earlier;
}
