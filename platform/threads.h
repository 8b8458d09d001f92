#pragma once

#include <memory>

// A platform thread that runs one body once.
class PlatformThread {
  public:
    virtual ~PlatformThread();
    // Kernel id of the thread (0 until it has started).
    virtual unsigned long id() const = 0;
    // Blocks until the thread has ended.
    virtual void join() = 0;
};

// Starts `body(context)` on a new thread; null and `error` set when it cannot be started.
std::unique_ptr<PlatformThread> startPlatformThread(void (*body)(void*), void* context, int& error);

// Call inside catch (...): rethrows the stack unwinding of a cancelled thread, which must not be
// swallowed; returns for every other exception.
void rethrowIfThreadCancellation();
