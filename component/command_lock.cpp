/*
 * Hands one recursive lock from thread to thread. The mutex guards only the bookkeeping (owner,
 * depth and number of commands in progress) and is never held while a command runs; waiting
 * threads sleep on one condition variable. suspend gives up all levels at once and resume restores
 * them, while the command count stays up, so lockWhenIdle keeps waiting during a host callback.
 */
#include "component/command_lock.h"

namespace {

// ExecuteXMLCommand calls in progress on this thread (a host callback may send commands).
thread_local int32_t threadCommandDepth = 0;

}  // namespace

bool CommandLock::heldByOtherThread() const {
    return levels > 0 && owner != std::this_thread::get_id();
}

void CommandLock::lock() {
    std::unique_lock<std::mutex> guard(mutex);
    released.wait(guard, [this] { return !heldByOtherThread(); });
    owner = std::this_thread::get_id();
    ++levels;
}

bool CommandLock::tryLock() {
    const std::lock_guard<std::mutex> guard(mutex);
    if (heldByOtherThread()) {
        return false;
    }
    owner = std::this_thread::get_id();
    ++levels;
    return true;
}

void CommandLock::unlock() {
    {
        const std::lock_guard<std::mutex> guard(mutex);
        if (--levels > 0) {
            return;
        }
        owner = std::thread::id();
    }
    // Wakes all waiters because they wait for different conditions: a single wake-up could go to
    // lockWhenIdle, which may have to sleep on while a thread in lock could proceed.
    released.notify_all();
}

void CommandLock::lockWhenIdle() {
    std::unique_lock<std::mutex> guard(mutex);
    released.wait(guard, [this] { return !heldByOtherThread() && commandsInProgress == 0; });
    owner = std::this_thread::get_id();
    ++levels;
}

void CommandLock::beginCommand() {
    const std::lock_guard<std::mutex> guard(mutex);
    ++commandsInProgress;
    ++threadCommandDepth;
}

void CommandLock::endCommand() {
    {
        const std::lock_guard<std::mutex> guard(mutex);
        --commandsInProgress;
        --threadCommandDepth;
    }
    released.notify_all();
}

bool CommandLock::insideCommand() {
    return threadCommandDepth > 0;
}

int32_t CommandLock::suspend() {
    int32_t held = 0;
    {
        const std::lock_guard<std::mutex> guard(mutex);
        // A thread that holds nothing gets 0, which makes the matching resume do nothing.
        if (levels == 0 || owner != std::this_thread::get_id()) {
            return 0;
        }
        held = levels;
        levels = 0;
        owner = std::thread::id();
    }
    released.notify_all();
    return held;
}

void CommandLock::resume(int32_t held) {
    if (held == 0) {
        return;
    }
    std::unique_lock<std::mutex> guard(mutex);
    // Another thread may have taken the lock meanwhile, so this waits for its last level to go
    // before the old depth is put back.
    released.wait(guard, [this] { return levels == 0; });
    owner = std::this_thread::get_id();
    levels = held;
}

// Built at first use and never destroyed: a host thread may still call in while the process
// ends.
CommandLock& commandLock() {
    static CommandLock* lock = new CommandLock;
    return *lock;
}
