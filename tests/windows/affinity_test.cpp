#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <atomic>

#include "model/cpu_placement.h"
#include "platform/cpu_affinity.h"
#include "platform/threads.h"

namespace {

TEST(Affinity, ProcessMaskSetAndRestored) {
    uintptr_t original = 0;
    uintptr_t system = 0;
    ASSERT_TRUE(readProcessAffinity(original));
    ASSERT_TRUE(readSystemAffinity(system));
    EXPECT_NE(original, 0u);
    EXPECT_EQ(original & ~system, 0u) << "the process mask lies inside the system mask";

    ASSERT_TRUE(writeProcessAffinity(1));
    uintptr_t pinned = 0;
    ASSERT_TRUE(readProcessAffinity(pinned));
    EXPECT_EQ(pinned, 1u);
    // Bit 0 of the mask is processor 0, so mask 1 leaves 0 as the only possible answer.
    EXPECT_EQ(dvmGetCurrentCPU(), 0);

    // What a test run does after each try: every processor of the system back.
    int32_t ranOnCpu = -1;
    recordTryProcessor(ranOnCpu);
    EXPECT_EQ(ranOnCpu, 0);
    uintptr_t released = 0;
    ASSERT_TRUE(readProcessAffinity(released));
    EXPECT_EQ(released, system);

    // The mask is now the system's, which can be wider than the one the program started with.
    ASSERT_TRUE(writeProcessAffinity(original));
    uintptr_t restored = 0;
    ASSERT_TRUE(readProcessAffinity(restored));
    EXPECT_EQ(restored, original);
}

TEST(Affinity, ThreadMaskInsideAndOutsideTheProcessors) {
    // A thread may use what its process may use (under taskset that is less than the system).
    uintptr_t process = 0;
    uintptr_t system = 0;
    ASSERT_TRUE(readProcessAffinity(process));
    ASSERT_TRUE(readSystemAffinity(system));
    // For process 0b1100, ~process + 1 ends in 0100, and the AND keeps just 0b0100.
    EXPECT_TRUE(writeThreadAffinity(process & (~process + 1)));  // its lowest processor
    EXPECT_TRUE(writeThreadAffinity(process));
    // Zero when the system mask fills every bit; then no outside processor exists to try.
    const uintptr_t beyond = ~system;
    if (beyond != 0) {
        EXPECT_FALSE(writeThreadAffinity(beyond & (~beyond + 1)));
    }
}

TEST(Affinity, IdsAreTheSystemsIds) {
    EXPECT_EQ(currentProcessId(), GetCurrentProcessId());
    EXPECT_EQ(currentThreadId(), GetCurrentThreadId());
}

struct ThreadProbe {
    std::atomic<unsigned long> seenId{0};
    std::atomic<bool> ran{false};
};

void probeBody(void* context) {
    auto* probe = static_cast<ThreadProbe*>(context);
    probe->seenId = currentThreadId();
    probe->ran = true;
}

TEST(Threads, StartedThreadReportsItsOwnIdAndJoins) {
    ThreadProbe probe;
    ThreadStartFailure failure{-1, "left over"};
    std::unique_ptr<PlatformThread> thread = startPlatformThread(probeBody, &probe, failure);
    ASSERT_NE(thread, nullptr);
    EXPECT_EQ(failure.code, 0);
    EXPECT_EQ(failure.reason, "");
    thread->join();
    EXPECT_TRUE(probe.ran);
    EXPECT_EQ(thread->id(), probe.seenId.load());
    EXPECT_NE(thread->id(), currentThreadId());
    thread->join();  // a second join returns at once
}

}  // namespace
