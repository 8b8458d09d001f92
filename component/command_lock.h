#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// Commands of several host threads run one at a time. A thread holds the command lock for the
// whole of its command, recursively (a host callback may send commands of its own on the same
// thread), and lets go of it while it waits for the host in an event callback. A host that
// answers a prompt with the help of another thread, or sends commands from other threads
// meanwhile, has them run at that point, just as if its callback had sent them; they never run
// beside library code of another command.
class CommandLock {
  public:
    // Waits until no other thread holds the lock.
    void lock();
    // Takes the lock when no other thread holds it; false without waiting otherwise.
    bool tryLock();
    void unlock();
    // For creating and destroying the component: waits until no other thread holds the lock and
    // no command is in progress on any thread (also none waiting in a host callback).
    void lockWhenIdle();

    // A command of ExecuteXMLCommand begins or ends on this thread (the lock is held).
    void beginCommand();
    void endCommand();
    // Whether this thread is inside a command (possibly in a host callback of it).
    static bool insideCommand();

    // Lets go of the lock for a call into the host when this thread holds it; the levels to
    // give back to resume (0 when it was not held).
    int32_t suspend();
    void resume(int32_t levels);

  private:
    bool heldByOtherThread() const;

    std::mutex mutex;
    std::condition_variable released;
    std::thread::id owner;
    int32_t levels = 0;
    int32_t commandsInProgress = 0;
};

// The library's one command lock.
CommandLock& commandLock();

// The command lock let go while the host's callback runs (see CommandLock).
class HostCall {
  public:
    HostCall() : levels_(commandLock().suspend()) {}
    ~HostCall() { commandLock().resume(levels_); }
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;

  private:
    int32_t levels_;
};
