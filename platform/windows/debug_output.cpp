/*
 * Passes a narrow-character message on to the system's debugger output.
 */
#include "platform/debug_output.h"

#include <windows.h>

void writeDebugOutput(const char* message) {
    OutputDebugStringA(message);
}
