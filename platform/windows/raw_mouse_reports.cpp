#include "platform/windows/raw_mouse_reports.h"

#include "platform/windows/windows_api.h"

#include <algorithm>

namespace {

constexpr int kWheelDetent = 120;  // WHEEL_DELTA

// A button's raw-input flags and its number in X11's numbering.
struct RawButton {
    USHORT down;
    USHORT up;
    int number;
};

constexpr RawButton kRawButtons[] = {
    {RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP, kPointerButtonLeft},
    {RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP, kPointerButtonRight},
    {RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP, kPointerButtonMiddle},
    {RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP, kPointerButtonBack},
    {RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP, kPointerButtonForward},
};

}  // namespace

void RawMouseReports::decodeMotion(uint16_t moveFlags, int32_t lastX, int32_t lastY,
                                   const PointerInputEvent& base,
                                   std::vector<PointerInputEvent>& events) {
    int64_t dx = lastX;
    int64_t dy = lastY;
    if ((moveFlags & MOUSE_MOVE_ABSOLUTE) != 0) {
        // A tablet or a remote session gives positions: the counts are their change.
        auto [last, first] = absolute.try_emplace(base.source, lastX, lastY);
        dx = first ? 0 : int64_t{lastX} - last->second.first;
        dy = first ? 0 : int64_t{lastY} - last->second.second;
        last->second = {lastX, lastY};
    }
    if (dx == 0 && dy == 0) {
        return;
    }
    PointerInputEvent event = base;
    event.kind = PointerInputKind::motion;
    // No mouse moves a million counts in one report; beyond that the value is no count.
    event.dx = static_cast<int>(std::clamp<int64_t>(dx, -1000000, 1000000));
    event.dy = static_cast<int>(std::clamp<int64_t>(dy, -1000000, 1000000));
    events.push_back(event);
}

void RawMouseReports::decode(uint16_t moveFlags, int32_t lastX, int32_t lastY, uint16_t buttonFlags,
                             int16_t wheelDelta, const PointerInputEvent& base,
                             std::vector<PointerInputEvent>& events) {
    decodeMotion(moveFlags, lastX, lastY, base, events);
    for (const RawButton& button : kRawButtons) {
        // A report may carry both edges of a button: the one that fits its state comes first.
        bool& down = buttonDown[button.number];
        const bool pressFirst = !down;
        for (const bool press : {pressFirst, !pressFirst}) {
            if ((buttonFlags & (press ? button.down : button.up)) != 0) {
                PointerInputEvent event = base;
                event.kind = press ? PointerInputKind::press : PointerInputKind::release;
                event.button = button.number;
                down = press;
                events.push_back(event);
            }
        }
    }
    if ((buttonFlags & RI_MOUSE_WHEEL) == 0) {
        return;
    }
    // One event per whole detent; a fine-grained wheel's parts add up to detents.
    wheelRest += wheelDelta;
    while (wheelRest >= kWheelDetent || wheelRest <= -kWheelDetent) {
        PointerInputEvent event = base;
        event.kind = PointerInputKind::wheel;
        event.step = wheelRest > 0 ? 1 : -1;
        wheelRest -= event.step * kWheelDetent;
        events.push_back(event);
    }
}
