#pragma once

#include <durizer/durizer.h>

#include "runtime/export.h"

// The library's C interface is the public header; this one is what the library's own code
// includes, so that a definition that disagrees with the header does not compile.
