#include "frame/result_buffers.h"

#include <cstring>
#include <new>

#include "frame/entry_points.h"

char* ResultBufferList::append(const std::string& text) {
    char* buffer = static_cast<char*>(MdaAlloc(text.size() + 1));
    if (buffer == nullptr) {
        return nullptr;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    try {
        buffers.push_back(buffer);
    } catch (const std::bad_alloc&) {
        MdaFree(buffer);
        return nullptr;
    }
    return buffer;
}

void ResultBufferList::releaseLast() {
    if (buffers.empty()) {
        return;
    }
    char* buffer = buffers.back();
    buffers.pop_back();
    MdaFree(buffer);
}

// Built at first use, which is the library's load (see library_load.cpp); never destroyed, so
// that buffers a host still holds after unloading stay valid.
ResultBufferList& commandResults() {
    static ResultBufferList* list = new ResultBufferList;
    return *list;
}

ResultBufferList& callbackResults() {
    static ResultBufferList* list = new ResultBufferList;
    return *list;
}
