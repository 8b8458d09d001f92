#pragma once

#include <cstdint>
#include <vector>

#include "platform/pointer_input.h"

// A detector's findings for a whole list of reports, given to it in order as a stage gives them
// one at a time; with `end`, the detector is also told the time once the last report is in.
template <typename Detector>
auto replayedFindings(Detector detector, const std::vector<PointerInputEvent>& events) {
    for (const PointerInputEvent& event : events) {
        detector.add(event);
    }
    return detector.findings();
}

template <typename Detector>
auto replayedFindings(Detector detector, const std::vector<PointerInputEvent>& events,
                      uint32_t end) {
    for (const PointerInputEvent& event : events) {
        detector.add(event);
    }
    detector.at(end);
    return detector.findings();
}
