#pragma once

#include <memory>
#include <string>

// A platform thread that runs one body once.
class PlatformThread {
  public:
    virtual ~PlatformThread();
    // Kernel id of the thread (0 until it has started).
    virtual unsigned long id() const = 0;
    // Blocks until the thread has ended.
    virtual void join() = 0;
};

// Why a thread could not be started: the system's error number and its words for it.
struct ThreadStartFailure {
    int code = 0;
    std::string reason;
};

// Starts `body(context)` on a new thread; called by the thread manager on the starting thread.
// Null when the thread cannot be started, and `failure` says why (the manager logs both and
// reports that the start failed); on success `failure` is cleared.
std::unique_ptr<PlatformThread> startPlatformThread(void (*body)(void*), void* context,
                                                    ThreadStartFailure& failure);

// The kind of threads the platform has, which names the thread manager over them.
enum class ThreadFamily { posix, windows };
ThreadFamily platformThreadFamily();

// Call inside catch (...): rethrows the stack unwinding of a cancelled thread, which must not be
// swallowed; returns for every other exception.
void rethrowIfThreadCancellation();
