#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/pointer_input.h"

// The motion, buttons and wheel of RAWMOUSE reports as timed events: one report's move flags
// and counts, button flags and wheel delta, with what came before (which buttons are down,
// the wheel's remainder, an absolute device's last position).
class RawMouseReports {
  public:
    // `base` carries the time, the source, the pane and the pointer's position; kind, button,
    // step and the counts are filled in. The motion comes first, then the buttons, then the
    // wheel.
    void decode(uint16_t moveFlags, int32_t lastX, int32_t lastY, uint16_t buttonFlags,
                int16_t wheelDelta, const PointerInputEvent& base,
                std::vector<PointerInputEvent>& events);

  private:
    void decodeMotion(uint16_t moveFlags, int32_t lastX, int32_t lastY,
                      const PointerInputEvent& base, std::vector<PointerInputEvent>& events);

    bool buttonDown[10] = {};
    int wheelRest = 0;  // wheel delta short of a whole detent
    std::map<int, std::pair<int32_t, int32_t>> absolute;  // by source: the last position
};
