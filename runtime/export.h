#pragma once

// Marks a function of the library's C interface. Everything else is hidden.
#define DURIZER_EXPORT extern "C" __attribute__((visibility("default")))
