#pragma once

// Hands one finished debug message to the platform's debugger output.
void writeDebugOutput(const char* message);
