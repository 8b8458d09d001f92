#include "platform/thread_end.h"

#include <utility>
#include <vector>

namespace {

// Native thread-local storage: the destructor runs at the thread's end, storage intact.
struct EndCalls {
    std::vector<std::pair<void (*)(void*), void*>> calls;

    ~EndCalls() {
        while (!calls.empty()) {
            const auto [callback, value] = calls.back();
            calls.pop_back();
            callback(value);
        }
    }
};

thread_local EndCalls endCalls;

}  // namespace

bool callAtThreadEnd(void (*callback)(void*), void* value) {
    try {
        endCalls.calls.emplace_back(callback, value);
        return true;
    } catch (...) {
        return false;
    }
}
