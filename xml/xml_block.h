#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

// `block` (none: a new one) resized to `bytes` with the C library's allocator, its bytes kept;
// std::bad_alloc when there is no room (the old block then stays as it was). Texts, lists and
// arena chunks of the XML elements live in such blocks.
inline void* resizedBlock(void* block, size_t bytes) {
    void* resized = std::realloc(block, bytes);
    if (resized == nullptr) {
        throw std::bad_alloc();
    }
    return resized;
}
