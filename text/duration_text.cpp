#include "text/duration_text.h"

#include <cmath>
#include <cstring>

#include "text/format_text.h"
#include "text/translator.h"

namespace {

struct ClockLayout {
    const char* language;
    const char* format;
};

constexpr ClockLayout kClockLayouts[] = {
    {"fr", "%02d:%02d:%02d"}, {"it", "%d.%02d.%02d"}, {"de", "%02d:%02d:%02d"},
    {"es", "%02d:%02d:%02d"}, {"ja", "%d:%02d:%02d"}, {"zh", "%d:%02d:%02d"},
};
constexpr const char* kOtherLayout = "%2d:%02d:%02d";

// Cuts toward zero like a conversion to a 64-bit integer, without its undefined cases.
int64_t cutTo64(double value) {
    // The negated comparison also catches NaN, which is less than nothing. The bound lies just
    // under the largest 64-bit value, about 9.22e18.
    if (!(value < 9.2e18)) {
        return INT64_MAX;
    }
    return static_cast<int64_t>(value);
}

}  // namespace

std::string clockDuration(uint32_t seconds) {
    uint32_t hours = seconds / 3600;
    uint32_t minutes = (seconds % 3600) / 60;
    uint32_t rest = seconds % 60;
    std::string language = currentLanguage();
    const char* format = kOtherLayout;
    for (const ClockLayout& layout : kClockLayouts) {
        if (language == layout.language) {
            format = layout.format;
            break;
        }
    }
    // The layouts are fixed texts of three %d conversions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    return formatText(format, static_cast<int>(hours), static_cast<int>(minutes),
                      static_cast<int>(rest));
#pragma GCC diagnostic pop
}

std::string durationText(double seconds) {
    // Written as a negation so that NaN and negative durations end here too.
    if (!(seconds >= 0.001)) {
        return "< 1 " + translate("ms");
    }
    if (seconds < 1) {
        int32_t milliseconds = static_cast<int32_t>(seconds * 1000);
        return formatText("%d %s", milliseconds, translate("ms").c_str());
    }
    return clockDuration(static_cast<uint32_t>(cutTo64(seconds)));
}
