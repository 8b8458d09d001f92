#include "platform/thread_end.h"

#include "platform/windows/windows_api.h"

#include <new>

namespace {

struct EndCall {
    void (*callback)(void*);
    void* value;
    EndCall* next;
};

void WINAPI runEndCalls(void* first) {
    for (auto* call = static_cast<EndCall*>(first); call != nullptr;) {
        EndCall* next = call->next;
        call->callback(call->value);
        delete call;
        call = next;
    }
}

// A fiber-local slot: the system runs its callback when a thread ends, before the runtime's own
// per-thread clean-up, and, when the slot is freed as the library unloads, for every thread that
// still has calls, so that none is left pointing into unloaded code.
class EndCallSlot {
  public:
    EndCallSlot() : index_(FlsAlloc(runEndCalls)) {}
    ~EndCallSlot() {
        if (index_ != FLS_OUT_OF_INDEXES) {
            FlsFree(index_);
        }
    }
    EndCallSlot(const EndCallSlot&) = delete;
    EndCallSlot& operator=(const EndCallSlot&) = delete;

    bool push(void (*callback)(void*), void* value) {
        if (index_ == FLS_OUT_OF_INDEXES) {
            return false;
        }
        auto* first = static_cast<EndCall*>(FlsGetValue(index_));
        auto* call = new (std::nothrow) EndCall{callback, value, first};
        if (call == nullptr) {
            return false;
        }
        if (!FlsSetValue(index_, call)) {
            delete call;
            return false;
        }
        return true;
    }

  private:
    DWORD index_;
};

EndCallSlot& endCallSlot() {
    static EndCallSlot slot;
    return slot;
}

}  // namespace

bool callAtThreadEnd(void (*callback)(void*), void* value) {
    return endCallSlot().push(callback, value);
}
