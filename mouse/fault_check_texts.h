#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mouse/pointer_stage.h"

// Pieces of the fault checks' figures and texts, shared by their stages.

// A figure as the result writes it; an unmeasured one (-1) is the empty text.
std::string figureText(int64_t value);

// "4 ms", "4 ms and 6 ms", "4 ms, 5 ms and 6 ms", translated.
std::string millisecondsList(const std::vector<uint32_t>& values);

// "1 of 3" under a pane, shown as passed once the count is reached.
PointerPaneStatus countStatus(int count, int asked);

// Marks the check failed with its error.
void failCheck(FaultCheck& check, const char* caption, std::string detail);
