#include "frame/result_buffers.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "frame/entry_points.h"
#include "platform/thread_end.h"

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

namespace {

// Lists of threads that ended while the host still held some of their buffers: they stay valid
// (and reachable), as the host owns them. Never destroyed.
std::mutex& endedListsMutex() {
    static std::mutex* mutex = new std::mutex;
    return *mutex;
}

std::vector<ResultBufferList*>& endedLists() {
    static std::vector<ResultBufferList*>* lists = new std::vector<ResultBufferList*>;
    return *lists;
}

void keepOrDelete(ResultBufferList* list) {
    if (list->size() == 0) {
        delete list;
        return;
    }
    try {
        const std::lock_guard<std::mutex> guard(endedListsMutex());
        endedLists().push_back(list);
    } catch (...) {
        // Out of memory at thread end: the list is lost, the host's buffers stay valid.
    }
}

// Each thread's replies are its own: FreeLast releases the calling thread's last reply.
struct ThreadResultLists {
    ResultBufferList* commands = new ResultBufferList;
    ResultBufferList* callbacks = new ResultBufferList;

    ThreadResultLists() = default;
    ThreadResultLists(const ThreadResultLists&) = delete;
    ThreadResultLists& operator=(const ThreadResultLists&) = delete;
    ~ThreadResultLists() {
        keepOrDelete(commands);
        keepOrDelete(callbacks);
    }
};

// A plain pointer: the lists are released by the thread-end call (platform/thread_end.h).
thread_local ThreadResultLists* threadLists = nullptr;

void endThreadLists(void* value) {
    auto* lists = static_cast<ThreadResultLists*>(value);
    if (threadLists == lists) {
        threadLists = nullptr;
    }
    delete lists;
}

ThreadResultLists& listsOfThisThread() {
    if (threadLists == nullptr) {
        auto* lists = new ThreadResultLists;
        // Without the call the lists stay for good, which only costs their memory.
        callAtThreadEnd(endThreadLists, lists);
        threadLists = lists;
    }
    return *threadLists;
}

}  // namespace

ResultBufferList& commandResults() {
    return *listsOfThisThread().commands;
}

ResultBufferList& callbackResults() {
    return *listsOfThisThread().callbacks;
}
