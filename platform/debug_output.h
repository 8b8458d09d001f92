#pragma once

// Hands one finished debug message to the platform's debugger output (Windows:
// OutputDebugStringA; Linux: syslog at the debug level).
void writeDebugOutput(const char* message);
