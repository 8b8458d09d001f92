#pragma once

#include <cstdint>
#include <string>

// The testTime text of a duration: "< 1 ms", "250 ms" or a clock text.
std::string durationText(double seconds);
// Hours, minutes and seconds in the layout of the current language.
std::string clockDuration(uint32_t seconds);
