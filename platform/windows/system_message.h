#pragma once

#include <windows.h>

#include <string>

// The system's own text for a Win32 error code ("Access is denied."), without the line end.
std::string systemMessage(DWORD error);
