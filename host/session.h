#pragma once

#include "host/library.h"
#include "host/options.h"

// Drives one session with the loaded library and returns the exit status (0 or 1).
int runSession(DurizerLibrary& library, const HostOptions& options);
