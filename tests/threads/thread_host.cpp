#include "threads/thread_host.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"

namespace threads {

std::atomic<int> eventsSeen{0};
std::function<void(const std::string&)> onEvent;

char* threadSafeCallback(const char* eventText) {
    ++eventsSeen;
    if (onEvent) {
        onEvent(eventText != nullptr ? eventText : "");
    }
    return nullptr;
}

void startSession(bool offline) {
    if (offline) {
        setenv("KESTRIX_CD", "1", 1);
        unsetenv("DISPLAY");
    } else {
        unsetenv("KESTRIX_CD");
    }
    unsetenv("VORPEL");
    setenv("DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-laptop").c_str(), 1);
    LoadedLibrary& library = loadedLibrary();
    library.initialize(e2e::configuration().c_str());
    ASSERT_TRUE(library.isInitialized());
    library.registerCallback(&threadSafeCallback);
}

void onThreads(int count, const std::function<void(int)>& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> started;
    for (int i = 0; i < count; ++i) {
        // The index is copied because the loop goes on changing it; ready and body can be
        // references because every thread is joined before this function returns.
        started.emplace_back([&, i] {
            // All start together, so that their calls overlap.
            ++ready;
            while (ready.load() < count) {
                std::this_thread::yield();
            }
            body(i);
        });
    }
    for (std::thread& thread : started) {
        thread.join();
    }
}

}  // namespace threads
