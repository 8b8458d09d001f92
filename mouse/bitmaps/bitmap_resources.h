#pragma once

#include <cstddef>

// A bitmap built into the library (a BMP file's bytes).
struct BitmapResource {
    const unsigned char* data = nullptr;
    size_t size = 0;
};

// The library's bitmap with this identifier; data is null when there is none.
BitmapResource findBitmapResource(int id);
