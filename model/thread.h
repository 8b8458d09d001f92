#pragma once

#include <atomic>
#include <memory>

class PlatformThread;

// Runs one body on a platform thread.
class ThreadPhoManager {
  public:
    using Entry = int (*)(void* argument);

    Entry entry;
    std::atomic<int> state{0};  // 0 idle, 1 started, 2 the body is running
    void* argument = nullptr;
    int options = 1;

    explicit ThreadPhoManager(Entry entry);
    virtual ~ThreadPhoManager();
    virtual bool start(void* argument) = 0;
    virtual bool terminate() = 0;
    virtual void wait() = 0;
    // Called on the thread after the body returned.
    virtual void finished(int result);

    // Makes the manager of this platform.
    static std::unique_ptr<ThreadPhoManager> Create(Entry entry);

    bool launch(void* argument);
    bool stop();
    // The body of the new thread.
    int threadMain();

    // Set (to true) on the thread once the body has returned, while the manager still owns
    // the thread; used by Thread for its done flag.
    std::atomic<bool>* completionFlag = nullptr;

  protected:
    // Shared by a started thread and its manager. The thread touches the manager only between
    // claims of the control, so an owner that has abandoned the thread is never reached again.
    struct RunControl;
    static int guardedThreadMain(ThreadPhoManager* manager, RunControl* control);
};

// The manager over the platform's threads (platform/threads.h): a thread per start. Neither
// pthreads nor Win32 threads can be killed safely, so terminate() abandons a running thread
// instead: it runs on by itself and never touches this manager again.
class PlatformThreadManager : public ThreadPhoManager {
  public:
    unsigned long threadId = 0;  // kernel thread id of the last start

    explicit PlatformThreadManager(Entry entry);
    ~PlatformThreadManager() override;
    bool start(void* argument) override;
    bool terminate() override;
    void wait() override;

  private:
    std::unique_ptr<PlatformThread> thread_;
    std::shared_ptr<RunControl> control_;
    // Forgets the thread: it may still be running, but it no longer reaches this manager.
    void forgetThread();
    static void threadBody(void* context);
};

// The manager as each build names it after its platform's threads: Create makes the POSIX one
// on Linux and the Windows one on Windows.
class ThreadPhoManagerPosix : public PlatformThreadManager {
  public:
    using PlatformThreadManager::PlatformThreadManager;
};

class ThreadPhoManagerWindows : public PlatformThreadManager {
  public:
    using PlatformThreadManager::PlatformThreadManager;
};

// An object whose run() executes on a thread of its own.
class Thread {
  public:
    std::atomic<bool> done{false};
    std::unique_ptr<ThreadPhoManager> manager;

    virtual void run() = 0;
    virtual ~Thread();

    bool start();
    void terminate();
};
