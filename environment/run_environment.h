#pragma once

#include <cstdint>
#include <string>

#include <durizer/durizer.h>

#include "runtime/export.h"

// The exported questions about the environment are declared in the public header.

// "factory", "diagscd", "vorpel" or "online".
std::string currentEnvironmentName();

// Tests only: forget the loaded "diagconfig.xml" and the WinPE answer, so that the next query
// reads the file (from the current directory) and the registry again.
void resetRunEnvironmentForTesting();
