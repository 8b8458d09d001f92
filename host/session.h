#pragma once

#include "host/library.h"
#include "host/options.h"
#include "host/state_file_guard.h"

// Drives one session with the loaded library and returns the exit status (0 or 1).
// `stateBefore` is what checkStateFile found in the --state file.
int runSession(DurizerLibrary& library, const HostOptions& options,
               const StateFileBefore& stateBefore);
