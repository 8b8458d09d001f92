#include "platform/debug_output.h"

#include "platform/windows/windows_api.h"

void writeDebugOutput(const char* message) {
    OutputDebugStringA(message);
}
