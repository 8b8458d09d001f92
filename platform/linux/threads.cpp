#include "platform/threads.h"

#include <cxxabi.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

PlatformThread::~PlatformThread() = default;

ThreadFamily platformThreadFamily() {
    return ThreadFamily::posix;
}

namespace {

struct StartBlock {
    void (*body)(void*);
    void* context;
    unsigned long threadId = 0;
    sem_t started;
};

class PosixThread : public PlatformThread {
  public:
    PosixThread(pthread_t handle, unsigned long threadId) : handle_(handle), threadId_(threadId) {}

    // Forgetting a thread that was not joined lets it run on by itself.
    ~PosixThread() override {
        if (joinable_) {
            pthread_detach(handle_);
        }
    }

    unsigned long id() const override { return threadId_; }

    void join() override {
        if (joinable_) {
            pthread_join(handle_, nullptr);
            joinable_ = false;
        }
    }

  private:
    pthread_t handle_;
    unsigned long threadId_;
    bool joinable_ = true;
};

extern "C" void* threadStart(void* parameter) {
    auto* block = static_cast<StartBlock*>(parameter);
    void (*body)(void*) = block->body;
    void* context = block->context;
    block->threadId = static_cast<unsigned long>(syscall(SYS_gettid));
    // The starter's block is gone once it has been posted.
    sem_post(&block->started);
    body(context);
    return nullptr;
}

}  // namespace

std::unique_ptr<PlatformThread> startPlatformThread(void (*body)(void*), void* context,
                                                    ThreadStartFailure& failure) {
    StartBlock block;
    block.body = body;
    block.context = context;
    sem_init(&block.started, 0, 0);
    pthread_t handle;
    const int error = pthread_create(&handle, nullptr, threadStart, &block);
    if (error != 0) {
        sem_destroy(&block.started);
        failure = {error, std::strerror(error)};
        return nullptr;
    }
    failure = {};
    while (sem_wait(&block.started) != 0 && errno == EINTR) {
    }
    sem_destroy(&block.started);
    return std::make_unique<PosixThread>(handle, block.threadId);
}

// The unwinding of a cancelled thread is no C++ object: the handler's reference is bound to
// null by design, which the undefined-behaviour sanitizer would report.
__attribute__((no_sanitize("undefined"))) void rethrowIfThreadCancellation() {
    try {
        throw;
    } catch (abi::__forced_unwind&) {
        throw;
    } catch (...) {
    }
}
