#pragma once

// Debug output of the whole library: written only while the debug flag is on, to standard
// error and to the platform's debugger output. Callers end their formats with "\n".
int debugLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

void setDebugEnabled(bool enabled);
bool isDebugEnabled();

// Tests only: sends the debugger-output copy of each message to `sink` instead of the platform
// (null restores the platform); answers the sink that was in place.
using DebugOutputSink = void (*)(const char* message);
DebugOutputSink replaceDebugOutputForTesting(DebugOutputSink sink);
