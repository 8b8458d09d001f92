/*
 * Checks processor placement against the masks the kernel reports: turning a mask into a processor
 * number, reading and setting affinity, and the debug lines written along the way. The fixture
 * notes the calling thread's mask before each test and restores it afterwards, because a pinned
 * process would otherwise stay pinned for the next test. Tests that compare log text switch
 * debugging on and capture standard error around just the calls of interest.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <bit>
#include <string>
#include <thread>

#include "model/cpu_placement.h"
#include "runtime/debug_log.h"
#include "text/format_text.h"

namespace {

TEST(ProcessorNumber, LowestBitUpToThirtyOneOfTheMask) {
    struct Case {
        uintptr_t mask;
        int cpu;
    };
    // The answer never exceeds 31: bit 40 alone gives 31, the same as bit 31. With bits 30 and 40
    // both set, bit 30 is found first and gives 30.
    const Case cases[] = {
        {0x6, 1},
        {0x1, 0},
        {uintptr_t{1} << 40, 31},
        {uintptr_t{1} << 31, 31},
        {uintptr_t{1} << 30, 30},
        {(uintptr_t{1} << 30) | (uintptr_t{1} << 40), 30},
        {0xF0, 4},
        {0, 0},  // no processor at all: no endless search
    };
    for (const Case& c : cases) {
        EXPECT_EQ(processorNumberOfMask(c.mask), c.cpu) << std::hex << c.mask;
    }
}

// Asks the kernel directly, so the tests have a reading that does not pass through the functions
// they check. The pid 0 means the calling thread, and processors beyond the width of uintptr_t are
// left out.
uintptr_t threadMask() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof(set), &set);
    uintptr_t mask = 0;
    for (unsigned cpu = 0; cpu < sizeof(uintptr_t) * 8; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            mask |= uintptr_t{1} << cpu;
        }
    }
    return mask;
}

class CpuPlacementTest : public ::testing::Test {
  protected:
    void SetUp() override { original_ = threadMask(); }
    void TearDown() override {
        // Debugging goes off first, so that restoring the mask adds no log line.
        setDebugEnabled(false);
        dvmSetTaskAffinity(original_);
    }
    uintptr_t original_ = 0;
    unsigned pid_ = static_cast<unsigned>(getpid());
    unsigned tid_ = static_cast<unsigned>(gettid());
};

TEST_F(CpuPlacementTest, MasksAndTheirLogLines) {
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    uintptr_t system = dvmGetCpuAvailMask();
    uintptr_t process = dvmGetTaskAffinity();
    std::string log = testing::internal::GetCapturedStderr();

    long online = sysconf(_SC_NPROCESSORS_ONLN);
    // A mask has room for 64 processors at most on a 64-bit build, hence the cap on larger
    // machines.
    EXPECT_EQ(std::popcount(system), std::min<long>(online, sizeof(uintptr_t) * 8));
    EXPECT_EQ(process, original_);
    EXPECT_EQ(process & ~system, 0u);
    // The log prints masks as 32-bit values, so the expected ones are cut down by the same cast.
    EXPECT_EQ(log, formatText("dvmGetCpuAvailMask current process %X thread ID %X value %X\n"
                              "dvmGetTaskAffinity current process %X thread ID %X value %X\n",
                              pid_, tid_, static_cast<unsigned>(system), pid_, tid_,
                              static_cast<unsigned>(process)));
}

TEST_F(CpuPlacementTest, TryRecordReportsThePinnedProcessorAndReleasesIt) {
    // For a mask of 0xF0 bit_width is 8, which gives processor 7. The mask must not be zero, or
    // the shift below would be by -1.
    int pinned = std::bit_width(original_) - 1;  // the highest processor we may use
    uintptr_t pinMask = uintptr_t{1} << pinned;
    dvmSetTaskAffinity(pinMask);
    ASSERT_EQ(dvmGetTaskAffinity(), pinMask);

    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    int32_t ranOnCpu = -1;
    recordTryProcessor(ranOnCpu);
    std::string log = testing::internal::GetCapturedStderr();
    setDebugEnabled(false);

    // The reported number has the same ceiling as processorNumberOfMask: processor 40 is recorded
    // as 31.
    int expected = pinned > 30 ? 31 : pinned;
    EXPECT_EQ(ranOnCpu, expected);
    uintptr_t system = dvmGetCpuAvailMask();
    // The line order fixes the order of the steps: read the current processor, report it, fetch
    // the available mask, then set the affinity to that mask.
    EXPECT_EQ(
        log, formatText("dvmGetCurrentCPU current process %X thread ID %X value %X - %X\n"
                        "current test running on CPU %d\n"
                        "dvmGetCpuAvailMask current process %X thread ID %X value %X\n"
                        "dvmSetTaskAffinity current process %X thread ID %X value %X\n",
                        pid_, tid_, static_cast<unsigned>(expected), static_cast<unsigned>(pinMask),
                        expected, pid_, tid_, static_cast<unsigned>(system), pid_, tid_,
                        static_cast<unsigned>(system)));
    // Every processor the process may use is given back.
    uintptr_t after = dvmGetTaskAffinity();
    EXPECT_EQ(after & original_, original_);
    EXPECT_EQ(after & ~system, 0u);
}

TEST_F(CpuPlacementTest, ProcessAffinityReachesEveryThread) {
    int pinned = std::countr_zero(original_);
    uintptr_t otherThreadMask = 0;
    std::atomic<bool> pinnedYet{false};
    std::atomic<bool> checked{false};
    // This thread must exist before the affinity is set. One started later would inherit the new
    // mask from its creator and prove nothing about threads already running.
    std::thread other([&] {
        // Blocks only while the flag is still false, so it makes no difference whether the main
        // thread sets it before or after this point.
        pinnedYet.wait(false);
        otherThreadMask = threadMask();
        checked = true;
        checked.notify_all();
    });
    dvmSetTaskAffinity(uintptr_t{1} << pinned);
    pinnedYet = true;
    pinnedYet.notify_all();
    checked.wait(false);
    other.join();
    EXPECT_EQ(otherThreadMask, uintptr_t{1} << pinned);
}

TEST_F(CpuPlacementTest, ThreadAffinityChangesTheCallingThreadOnly) {
    int pinned = std::countr_zero(original_);
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    dvmSetThreadAffinity(uintptr_t{1} << pinned);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(threadMask(), uintptr_t{1} << pinned);
    EXPECT_EQ(log, formatText("dvmSetThreadAffinity current thread %X thread ID %X value %X\n",
                              tid_, tid_, static_cast<unsigned>(uintptr_t{1} << pinned)));
}

}  // namespace
