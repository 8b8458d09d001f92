/*
 * Checks the thread managers and the Thread class built on them: launching a body, waiting for it,
 * stopping it and destroying the manager while it runs. The bodies block on a Signal, so a test
 * decides when a thread goes on, and the order of events does not depend on timing. A usual test
 * launches, awaits started, looks at the manager, raises release and waits. Where a manager is
 * given up early, the test itself watches for the thread to end before its data goes away.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "model/thread.h"
#include "platform/atomic_wait.h"
#include "platform/threads.h"
#include "runtime/debug_log.h"
#include "text/format_text.h"

namespace {

// A one-shot signal between two threads, waited for without any time limit.
struct Signal {
    std::atomic<int> raised{0};
    void raise() {
        // The value is stored before the waiters are woken. A thread that begins to wait later
        // sees 1 and returns at once, so no signal is lost.
        raised = 1;
        wakeAllWaiters(raised);
    }
    void await() { waitWhileEqual(raised, 0); }
};

// A manager that records what the thread reports when its body has returned.
class RecordingManager : public ThreadPhoManagerPosix {
  public:
    using ThreadPhoManagerPosix::ThreadPhoManagerPosix;
    void finished(int result) override {
        finishedWith = result;
        // Taken inside the hook, this shows whether the state had been reset before the result was
        // reported.
        stateWhenFinished = state.load();
    }
    // Neither case reports -1, so this value means the hook has not run.
    std::atomic<int> finishedWith{-1};
    std::atomic<int> stateWhenFinished{-1};
};

// Shared between the test and the new thread. The plain fields are set before launch() and just
// read afterwards; what changes while the thread runs is atomic.
struct Body {
    Signal started;
    Signal release;
    std::atomic<int> stateSeen{-1};
    ThreadPhoManager* manager = nullptr;
    int result = 0;
    bool fail = false;
};

int blockingBody(void* argument) {
    auto* body = static_cast<Body*>(argument);
    if (body->manager != nullptr) {
        // The state is recorded before started is raised, so a test that has awaited started can
        // rely on stateSeen.
        body->stateSeen = body->manager->state.load();
    }
    body->started.raise();
    body->release.await();
    if (body->fail) {
        throw std::runtime_error("body failed");
    }
    return body->result;
}

// Linux makes the POSIX manager, Windows the Windows one, and each says so.
TEST(ThreadPhoManager, CreateMakesThePlatformsManagerAndSaysSo) {
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    std::unique_ptr<ThreadPhoManager> manager = ThreadPhoManager::Create(&blockingBody);
    std::string log = testing::internal::GetCapturedStderr();
    setDebugEnabled(false);
#ifdef _WIN32
    const bool windows = true;
#else
    const bool windows = false;
#endif
    EXPECT_EQ(platformThreadFamily(), windows ? ThreadFamily::windows : ThreadFamily::posix);
    // Both manager classes are known on both platforms, so the test can check that the right one
    // was made and the other was not.
    EXPECT_EQ(dynamic_cast<ThreadPhoManagerWindows*>(manager.get()) != nullptr, windows);
    EXPECT_EQ(dynamic_cast<ThreadPhoManagerPosix*>(manager.get()) != nullptr, !windows);
    EXPECT_EQ(log, windows ? "ThreadPhoManager::Create() is creating a ThreadPhoManagerWindows.\n"
                           : "ThreadPhoManager::Create() is creating a ThreadPhoManagerPosix.\n");
    EXPECT_EQ(manager->state, 0);
    EXPECT_EQ(manager->options, 1);
    EXPECT_EQ(manager->argument, nullptr);
}

TEST(ThreadPhoManager, RunsTheBodyAndReportsItsResult) {
    struct Case {
        bool fail;
        int result;
        int reported;  // an exception escaping the body counts as 0
    };
    // In the second case the body has 7 to return but throws first, and the manager reports 0.
    const Case cases[] = {{false, 7, 7}, {true, 7, 0}};
    for (const Case& c : cases) {
        RecordingManager manager(&blockingBody);
        Body body;
        body.manager = &manager;
        body.fail = c.fail;
        body.result = c.result;
        setDebugEnabled(true);
        testing::internal::CaptureStderr();
        ASSERT_TRUE(manager.launch(&body));
        body.started.await();
        EXPECT_EQ(body.stateSeen, 2);  // the body is running
        EXPECT_EQ(manager.argument, &body);
        // Without this the body would stay in await() and wait() would not return.
        body.release.raise();
        manager.wait();
        std::string log = testing::internal::GetCapturedStderr();
        setDebugEnabled(false);

        EXPECT_EQ(manager.finishedWith, c.reported);
        // The state is back at 0 before the hook runs, not just after it.
        EXPECT_EQ(manager.stateWhenFinished, 0);
        EXPECT_EQ(manager.state, 0);
        // The id stays readable after the thread has ended. It is narrowed to match the %x in the
        // messages.
        unsigned id = static_cast<unsigned>(manager.threadId);
        EXPECT_NE(id, 0u);
        // Both waiting lines are expected even though the body may have ended before wait() was
        // called.
        EXPECT_EQ(log, formatText("Started new thread (handle=%xh)\n"
                                  "Waiting for thread %x ...\n"
                                  "Done waiting for thread %x.\n",
                                  id, id, id));
    }
}

TEST(ThreadPhoManager, LaunchOnAStartedManagerStartsNoSecondThread) {
    auto manager = ThreadPhoManager::Create(&blockingBody);
    Body body;
    ASSERT_TRUE(manager->launch(&body));
    body.started.await();
    Body second;
    // A refused launch leaves the running thread alone and does not touch the second body.
    EXPECT_FALSE(manager->launch(&second));
    EXPECT_FALSE(second.started.raised);
    body.release.raise();
    manager->wait();
    // Once the body has ended the manager may launch again.
    Body third;
    // Raised before the launch, so the third body runs straight through without blocking.
    third.release.raise();
    EXPECT_TRUE(manager->launch(&third));
    manager->wait();
    EXPECT_TRUE(third.started.raised);
}

TEST(ThreadPhoManager, WaitAndTerminateBeforeAnyStartReturnAtOnce) {
    auto manager = ThreadPhoManager::Create(&blockingBody);
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    manager->wait();
    // With no thread there is nothing to end: terminate() reports success, stop() reports false,
    // and neither logs a line.
    EXPECT_TRUE(manager->terminate());
    EXPECT_FALSE(manager->stop());  // never launched
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    setDebugEnabled(false);
}

TEST(ThreadPhoManager, StopAbandonsARunningThread) {
    // The thread gets a raw pointer, so the test has to keep the body alive until the thread is
    // gone. The body's manager stays null, so the body itself does not reach for a manager.
    auto body = std::make_shared<Body>();
    auto manager = std::make_unique<RecordingManager>(&blockingBody);
    ASSERT_TRUE(manager->launch(body.get()));
    body->started.await();
    unsigned id = static_cast<unsigned>(manager->threadId);
    // Linux keeps a directory here for each thread of the process as long as the thread lives, so
    // its disappearance marks the real end.
    std::filesystem::path task = "/proc/self/task/" + std::to_string(manager->threadId);
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    EXPECT_TRUE(manager->stop());
    std::string log = testing::internal::GetCapturedStderr();
    setDebugEnabled(false);
    EXPECT_EQ(log, formatText("Thread %x terminated.\n", id));
    // The manager counts as idle again although its old thread is still blocked in the body.
    EXPECT_EQ(manager->state, 0);
    manager.reset();
    // The abandoned body ends by itself and never reaches the destroyed manager.
    body->release.raise();
    // Returning earlier would free the body while the thread may still be reading it. The manager
    // is gone, so wait() cannot be used.
    while (std::filesystem::exists(task)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

TEST(ThreadPhoManager, DestroyingTheManagerLeavesARunningThreadAlone) {
    auto body = std::make_shared<Body>();
    auto manager = std::make_unique<RecordingManager>(&blockingBody);
    body->result = 3;
    ASSERT_TRUE(manager->launch(body.get()));
    body->started.await();
    std::filesystem::path task = "/proc/self/task/" + std::to_string(manager->threadId);
    manager.reset();  // must neither wait for the body nor let it reach the manager later
    body->release.raise();
    // The thread ends by itself; the sanitizer build shows it no longer touches the manager.
    while (std::filesystem::exists(task)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

class CountingThread : public Thread {
  public:
    Signal release;
    std::atomic<int> runs{0};
    // Blocking first gives the test time to see done still false after start().
    void run() override {
        release.await();
        ++runs;
    }
};

TEST(Thread, RunsOnItsOwnThreadAndSetsDone) {
    CountingThread thread;
    EXPECT_FALSE(thread.done);
    // The manager is made by start(), so it must not be used before that.
    EXPECT_EQ(thread.manager, nullptr);
    ASSERT_TRUE(thread.start());
    ASSERT_NE(thread.manager, nullptr);
    EXPECT_FALSE(thread.done);
    EXPECT_FALSE(thread.manager->launch(&thread));  // already started
    thread.release.raise();
    thread.manager->wait();
    // By the time wait() returns, run() has finished and done is set.
    EXPECT_TRUE(thread.done);
    EXPECT_EQ(thread.runs, 1);
}

TEST(Thread, TerminateWithoutStartDoesNothing) {
    CountingThread thread;
    thread.terminate();
    // terminate() copes with the missing manager and does not create one, nor does it mark the
    // thread as done.
    EXPECT_EQ(thread.manager, nullptr);
    EXPECT_FALSE(thread.done);
}

TEST(ThreadPhoManager, ThreadMainWithoutEntryReturnsZero) {
    RecordingManager manager(nullptr);
    // Called directly, so it runs on the test's own thread and needs no launch or wait.
    EXPECT_EQ(manager.threadMain(), 0);
    EXPECT_EQ(manager.finishedWith, -1);  // no body, no hook
}

}  // namespace
