#pragma once

#include "platform/windows/windows_api.h"

#include <string>

// The system's own words for a Win32 error code ("Access is denied."), in UTF-8 and without the
// line end; empty for 0, which is no failure. A code the system has no text for is named by
// its number.
std::string systemMessage(DWORD error);
