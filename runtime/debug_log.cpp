/*
 * Writes each message to standard error and then, formatted again into memory, to the debugger
 * output or the test sink. The platform backends reach the same function through a sink installed
 * during static initialization, so lines they log before that do not arrive here.
 */
#include "runtime/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "platform/debug_output.h"
#include "platform/platform_log.h"

namespace {

// Set once by Initialize, read from any thread.
std::atomic<bool> debugEnabled{false};
std::atomic<DebugOutputSink> debugOutput{nullptr};  // null: the platform's output

}  // namespace

void setDebugEnabled(bool enabled) {
    debugEnabled = enabled;
}

bool isDebugEnabled() {
    return debugEnabled;
}

DebugOutputSink replaceDebugOutputForTesting(DebugOutputSink sink) {
    return debugOutput.exchange(sink);
}

namespace {

// The backends' lines go through the same flag and the same two outputs.
const bool platformLogInstalled = [] {
    // The line is passed as an argument, so a percent sign in it is not taken for a format.
    platformLogSink = [](const char* line) { debugLog("%s", line); };
    return true;
}();

}  // namespace

int debugLog(const char* format, ...) {
    if (!debugEnabled) {
        return 0;
    }
    // A va_list is used up by one formatting call, so the three calls below need one each.
    va_list arguments;
    va_start(arguments, format);
    va_list again;
    va_copy(again, arguments);
    va_list measure;
    va_copy(measure, arguments);

    int written = std::vfprintf(stderr, format, arguments);
    std::fflush(stderr);

    int length = std::vsnprintf(nullptr, 0, format, measure);
    if (length >= 0) {
        std::vector<char> message(static_cast<size_t>(length) + 1, '\0');
        std::vsnprintf(message.data(), message.size(), format, again);
        // Loaded once, so the pointer tested is the one called.
        if (DebugOutputSink sink = debugOutput.load()) {
            sink(message.data());
        } else {
            writeDebugOutput(message.data());
        }
    }
    va_end(measure);
    va_end(again);
    va_end(arguments);
    return written;
}
