#pragma once

#include <cstdint>
#include <vector>

#include "platform/pointer_input.h"

// The buttons and wheel of RAWMOUSE reports as timed events: one report's button flags
// and wheel delta, with what came before (which buttons are down, the wheel's remainder).
class RawMouseReports {
  public:
    // `base` carries the time, the source and the pane; kind, button and step are filled in.
    void decode(uint16_t buttonFlags, int16_t wheelDelta, const PointerInputEvent& base,
                std::vector<PointerInputEvent>& events);

  private:
    bool buttonDown[10] = {};
    int wheelRest = 0;  // wheel delta short of a whole detent
};
