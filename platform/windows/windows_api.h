#pragma once

// The one way the Win32 backends take in windows.h: without the rarely used parts (sockets,
// cryptography, OLE and the like; a file that needs one includes it itself) and without the
// min and max macros, which would break std::min and std::max. windows.h still defines the
// macro `interface`, and <wbemidl.h> needs it: keep xml/tag_names.h out of such files.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
