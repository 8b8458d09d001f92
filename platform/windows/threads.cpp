#include "platform/threads.h"

#include "platform/windows/windows_api.h"

#include <process.h>

#include "platform/windows/system_message.h"

PlatformThread::~PlatformThread() = default;

ThreadFamily platformThreadFamily() {
    return ThreadFamily::windows;
}

namespace {

struct StartBlock {
    void (*body)(void*);
    void* context;
};

class Win32Thread : public PlatformThread {
  public:
    Win32Thread(HANDLE handle, unsigned long threadId) : handle_(handle), threadId_(threadId) {}

    // Closing the handle of a thread that was not joined lets it run on by itself.
    ~Win32Thread() override {
        if (handle_ != nullptr) {
            CloseHandle(handle_);
        }
    }

    unsigned long id() const override { return threadId_; }

    void join() override {
        if (handle_ != nullptr) {
            WaitForSingleObject(handle_, INFINITE);
            CloseHandle(handle_);
            handle_ = nullptr;
        }
    }

  private:
    HANDLE handle_;
    unsigned long threadId_;
};

unsigned __stdcall threadStart(void* parameter) {
    // The block belongs to the new thread: the starter may be gone before the body ends.
    StartBlock block = *static_cast<StartBlock*>(parameter);
    delete static_cast<StartBlock*>(parameter);
    block.body(block.context);
    return 0;
}

}  // namespace

std::unique_ptr<PlatformThread> startPlatformThread(void (*body)(void*), void* context,
                                                    ThreadStartFailure& failure) {
    std::unique_ptr<PlatformThread> thread;
    auto* block = new StartBlock{body, context};
    unsigned threadId = 0;
    // The C runtime's thread start sets up the runtime's per-thread state for the body.
    const uintptr_t handle = _beginthreadex(nullptr, 0, threadStart, block, 0, &threadId);
    if (handle == 0) {
        const DWORD error = GetLastError();
        failure = {static_cast<int>(error), systemMessage(error)};
        delete block;
        return nullptr;
    }
    failure = {};
    try {
        thread = std::make_unique<Win32Thread>(reinterpret_cast<HANDLE>(handle), threadId);
    } catch (...) {
        // Without memory for the wrapper the thread still runs; it is only forgotten.
        CloseHandle(reinterpret_cast<HANDLE>(handle));
        throw;
    }
    return thread;
}

// Windows ends no thread by unwinding its stack: every exception is an ordinary one.
void rethrowIfThreadCancellation() {}
