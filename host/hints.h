#pragma once

#include <string>
#include <vector>

// One line on standard error after a failure whose cause mousediag can tell, saying what to
// do about it. The library's replies stay as they are.

// A device name that the component does not know. `listed` holds the names of the session's
// last id reply; `idSent` says whether there was one.
void hintUnknownDevice(const std::string& device, const std::vector<std::string>& listed,
                       bool idSent);
// The pointer test window could not be opened.
void hintWindowNotOpened();
// A retries value that the component refused.
void hintRetriesOutOfRange(const std::string& retries);
// A value of --clicks, --hold, --buttons or --wheel that the component refused.
void hintFaultChecksOutOfRange();
// The library could not be loaded from `path`.
void hintLibraryNotLoaded();
// --lang CODE: a warning when the current directory has no dictionary of that language.
void warnWithoutDictionaries(const std::string& language);
// A state file that the library did not write.
void reportStateNotSaved(const std::string& path);

// Where id looked for pointing devices: the saved answer that DURIZER_WMI_ANSWER names, or
// the platform's own source ("in /sys/class/input").
std::string discoveryPlace();
