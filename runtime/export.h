#pragma once

// Marks a function of the library's C interface. Everything else is hidden: on Windows the
// export list of the DLL (made from exports.map) decides, elsewhere symbol visibility does.
#ifdef _WIN32
#define DURIZER_EXPORT extern "C"
#else
#define DURIZER_EXPORT extern "C" __attribute__((visibility("default")))
#endif
