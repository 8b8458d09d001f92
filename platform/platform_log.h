#pragma once

// Lines a backend writes to the library's debug log, which sits above this layer: the debug log
// installs the sink when the library is loaded; until then the lines are dropped.
using PlatformLogSink = void (*)(const char* line);
inline PlatformLogSink platformLogSink = nullptr;

inline void platformLog(const char* line) {
    if (platformLogSink != nullptr) {
        platformLogSink(line);
    }
}
