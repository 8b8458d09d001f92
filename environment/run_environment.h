#pragma once

#include <cstdint>
#include <string>

#include "runtime/export.h"

// Questions about the environment the suite runs in; each answers 0 or 1 and never fails.
DURIZER_EXPORT int32_t dvmIsVorpel(void);
DURIZER_EXPORT int32_t dvmIsDiagsCD(void);
DURIZER_EXPORT int32_t dvmIsFactory(void);
DURIZER_EXPORT int32_t dvmIsBrisane(void);
DURIZER_EXPORT int32_t dvmIsOnline(void);
DURIZER_EXPORT int32_t dvmIsSurveyOnly(void);
DURIZER_EXPORT int32_t dvmUseHealthDriver(void);
DURIZER_EXPORT int32_t dvmIsWinPE(void);

// "factory", "diagscd", "vorpel" or "online".
std::string currentEnvironmentName();

// Tests only: forget the loaded "diagconfig.xml" and the WinPE answer, so that the next query
// reads the file (from the current directory) and the registry again.
void resetRunEnvironmentForTesting();
