#pragma once

#include <cstdint>
#include <string>

#include "host/library.h"

// The component library as the tests drive it: loaded the way mousediag loads it
// (host/library.h) from DURIZER_LIBRARY_PATH, once per process and on first use. The library
// keeps process-wide state, so a test that loads it runs in a child process of its own.
struct LoadedLibrary : DurizerLibrary {
    // One command; the reply copied and its buffer released.
    std::string send(const std::string& commandText);
    // SetCallback, with the reply copied and released.
    std::string registerCallback(DurizerEventCallback callback);
    int32_t isOnline() const { return environmentAnswer("dvmIsOnline"); }
};

// Aborts the test program, saying why, when the library or one of its exports is missing.
LoadedLibrary& loadedLibrary();
