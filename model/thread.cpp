/*
 * Runs a function, or a Thread object's run(), on a thread of its own and lets the owner drop that
 * thread without waiting for the body to end. launch() moves state from 0 to 1 and calls start(),
 * which gives the new thread a shared RunControl; guardedThreadMain() then runs the body between
 * two short claims on the manager. terminate(), a new start() and the destructor settle the thread
 * through claimForOwner(), while wait() joins it. The owner's calls use thread_ and control_
 * without a lock, so they must not overlap.
 */
#include "model/thread.h"

#include "platform/atomic_wait.h"
#include "platform/threads.h"
#include "runtime/debug_log.h"

// The phase decides who may use the manager. The thread moves it from unclaimed to threadInside
// and back, or on to threadDone; the owner can only move it from unclaimed to abandoned. Both
// abandoned and threadDone are final.
struct ThreadPhoManager::RunControl {
    enum Phase : int { unclaimed = 0, threadInside = 1, abandoned = 2, threadDone = 3 };

    std::atomic<int> phase{unclaimed};
    ThreadPhoManager* manager = nullptr;

    // Thread side: false once the owner has abandoned the thread.
    bool enter() {
        int expected = unclaimed;
        return phase.compare_exchange_strong(expected, threadInside);
    }
    void leave() { set(unclaimed); }
    void finish() { set(threadDone); }

    // Owner side: abandons a thread that is not inside the manager (answer abandoned), or
    // reports that it is already done with it (answer threadDone).
    int claimForOwner() {
        // A failed exchange leaves the phase it found in expected. On threadInside the owner
        // sleeps until the thread changes the phase, then tries again; 2 or 3 is final and becomes
        // the answer.
        for (;;) {
            int expected = unclaimed;
            if (phase.compare_exchange_strong(expected, abandoned)) {
                return abandoned;
            }
            if (expected != threadInside) {
                return expected;
            }
            waitWhileEqual(phase, threadInside);
        }
    }

  private:
    void set(int value) {
        phase.store(value);
        wakeAllWaiters(phase);
    }
};

ThreadPhoManager::ThreadPhoManager(Entry threadEntry) : entry(threadEntry) {}

ThreadPhoManager::~ThreadPhoManager() = default;

void ThreadPhoManager::finished(int) {}

std::unique_ptr<ThreadPhoManager> ThreadPhoManager::Create(Entry threadEntry) {
    if (platformThreadFamily() == ThreadFamily::windows) {
        debugLog("ThreadPhoManager::Create() is creating a ThreadPhoManagerWindows.\n");
        return std::make_unique<ThreadPhoManagerWindows>(threadEntry);
    }
    debugLog("ThreadPhoManager::Create() is creating a ThreadPhoManagerPosix.\n");
    return std::make_unique<ThreadPhoManagerPosix>(threadEntry);
}

bool ThreadPhoManager::launch(void* threadArgument) {
    int idle = 0;
    // The 1 must be stored before start(), because the new thread writes 2 and later 0 itself, and
    // a later store here would overwrite them.
    if (!state.compare_exchange_strong(idle, 1)) {
        return false;
    }
    return start(threadArgument);
}

bool ThreadPhoManager::stop() {
    if (state == 0) {
        return false;
    }
    if (!terminate()) {
        return false;
    }
    state = 0;
    return true;
}

int ThreadPhoManager::threadMain() {
    return guardedThreadMain(this, nullptr);
}

int ThreadPhoManager::guardedThreadMain(ThreadPhoManager* manager, RunControl* control) {
    if (control != nullptr && !control->enter()) {
        return 0;
    }
    // Both are copied under the claim, since the owner may destroy the manager while the body
    // runs.
    Entry body = manager->entry;
    void* bodyArgument = manager->argument;
    if (body == nullptr) {
        if (control != nullptr) {
            control->finish();
        }
        return 0;
    }
    manager->state = 2;
    if (control != nullptr) {
        control->leave();
    }

    int result = 0;
    bool returned = false;
    try {
        result = body(bodyArgument);
        returned = true;
    } catch (...) {
        // With glibc, cancelling a thread unwinds it like an exception that a catch-all must pass
        // on; other exceptions end here as result 0.
        rethrowIfThreadCancellation();
        result = 0;
    }

    if (control != nullptr && !control->enter()) {
        return result;
    }
    // Marks the thread done even when finished() throws; otherwise an owner in claimForOwner()
    // would sleep forever. The manager may be gone once this has run, so nothing may touch it
    // afterwards. For the same reason finished() must not stop its own manager: it would wait for
    // its own claim.
    struct FinishOnExit {
        RunControl* control;
        ~FinishOnExit() {
            if (control != nullptr) {
                control->finish();
            }
        }
    } finishOnExit{control};
    // A body that threw leaves the flag unset, though state still goes back to 0 and finished()
    // still gets 0.
    if (returned && manager->completionFlag != nullptr) {
        *manager->completionFlag = true;
    }
    manager->state = 0;
    manager->finished(result);
    return result;
}

PlatformThreadManager::PlatformThreadManager(Entry threadEntry) : ThreadPhoManager(threadEntry) {}

PlatformThreadManager::~PlatformThreadManager() {
    forgetThread();
}

void PlatformThreadManager::threadBody(void* context) {
    // This is the thread's own share of the control, so the phase stays readable after the owner
    // has reset control_.
    std::unique_ptr<std::shared_ptr<RunControl>> holder(
        static_cast<std::shared_ptr<RunControl>*>(context));
    RunControl* control = holder->get();
    try {
        guardedThreadMain(control->manager, control);
    } catch (...) {
        rethrowIfThreadCancellation();
    }
}

void PlatformThreadManager::forgetThread() {
    if (!thread_) {
        return;
    }
    // After threadDone only the thread's last steps remain, so the join is short. An abandoned
    // body may run on for any time and is not joined.
    if (control_->claimForOwner() == RunControl::threadDone) {
        thread_->join();
    }
    thread_.reset();
    control_.reset();
}

bool PlatformThreadManager::start(void* threadArgument) {
    forgetThread();
    argument = threadArgument;
    auto control = std::make_shared<RunControl>();
    control->manager = this;
    auto* holder = new std::shared_ptr<RunControl>(control);
    ThreadStartFailure failure;
    thread_ = startPlatformThread(&PlatformThreadManager::threadBody, holder, failure);
    if (!thread_) {
        // No thread has taken the holder over, so it is freed here.
        delete holder;
        debugLog("Unable to start new thread (err=%d)\n", failure.code);
        debugLog("  %s\n", failure.reason.c_str());
        return false;
    }
    control_ = std::move(control);
    threadId = thread_->id();
    debugLog("Started new thread (handle=%xh)\n", static_cast<unsigned>(threadId));
    return true;
}

// There is no safe way to kill a thread that may hold locks of the host or the C++ runtime, so
// a running thread is abandoned instead: it runs on by itself and never touches this manager.
bool PlatformThreadManager::terminate() {
    if (!thread_) {
        return true;
    }
    unsigned id = static_cast<unsigned>(thread_->id());
    if (control_->claimForOwner() == RunControl::threadDone) {
        thread_->join();
    }
    debugLog("Thread %x terminated.\n", id);
    thread_.reset();
    control_.reset();
    return true;
}

void PlatformThreadManager::wait() {
    if (!thread_) {
        return;
    }
    unsigned id = static_cast<unsigned>(thread_->id());
    debugLog("Waiting for thread %x ...\n", id);
    thread_->join();
    debugLog("Done waiting for thread %x.\n", id);
    thread_.reset();
    control_.reset();
}

namespace {

int runThreadObject(void* object) {
    // The pointer must have been made from a Thread*, as Thread::start() does with this, because a
    // void* cast back to another type need not give the same object address.
    static_cast<Thread*>(object)->run();
    return 0;
}

}  // namespace

Thread::~Thread() {
    manager.reset();
}

bool Thread::start() {
    manager = ThreadPhoManager::Create(&runThreadObject);
    if (!manager) {
        return false;
    }
    // Set before launch(), as the thread may reach the end of its body before launch() returns.
    manager->completionFlag = &done;
    return manager->launch(this);
}

void Thread::terminate() {
    if (manager) {
        manager->stop();
    }
}
