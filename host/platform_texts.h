#pragma once

#include <string>

// The parts of mousediag's texts that name this platform's library, discovery and window, all
// in one place per platform (host/linux, host/windows). The rest of the texts is the same
// everywhere.

// --help: the --lib entry, and the closing paragraph on discovery and the window.
extern const char* const kLibraryOptionHelp;
extern const char* const kDiscoveryAndWindowHelp;

// After a library that cannot be loaded: where mousediag looks for it by default.
extern const char* const kDefaultLibraryPlaces;

// Where id looked for pointing devices ("in /sys/class/input"), and how to look elsewhere.
std::string discoveryLocation();
extern const char* const kOtherDiscoverySource;

// Why the pointer test window could not be opened, and what to do about it.
std::string windowNotOpenedHint();
