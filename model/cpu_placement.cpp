/*
 * Reads and writes processor affinity masks through the platform layer and logs what was read or
 * set. recordTryProcessor ties the calls together: it derives a processor number from the process
 * mask, then writes the system mask back as the process mask.
 */
#include "model/cpu_placement.h"

#include "platform/cpu_affinity.h"
#include "runtime/debug_log.h"

namespace {

unsigned processId() {
    return static_cast<unsigned>(currentProcessId());
}
unsigned threadId() {
    return static_cast<unsigned>(currentThreadId());
}

}  // namespace

int processorNumberOfMask(uintptr_t mask) {
    // The probe is a 32-bit 1 << n, sign-extended: at n = 31 it covers bit 31 and every higher
    // bit, so a mask with only high bits set reports processor 31.
    for (int n = 0; n < 32; ++n) {
        int64_t probe = static_cast<int32_t>(uint32_t{1} << n);
        if ((static_cast<uint64_t>(probe) & static_cast<uint64_t>(mask)) != 0) {
            return n;
        }
    }
    return 0;  // an empty mask names no processor
}

// The number comes from the process mask, not from where the thread happens to run: a mask of 0xC
// gives 2 even while the thread runs on processor 3.
int dvmGetCurrentCPU() {
    uintptr_t processMask = 0;
    uintptr_t systemMask = 0;
    // The system mask only has to be readable here; its value plays no part in the result.
    if (!readProcessAffinity(processMask) || !readSystemAffinity(systemMask)) {
        return 1;
    }
    int cpu = processorNumberOfMask(processMask);
    debugLog("dvmGetCurrentCPU current process %X thread ID %X value %X - %X\n", processId(),
             threadId(), static_cast<unsigned>(cpu), static_cast<unsigned>(processMask));
    return cpu;
}

uintptr_t dvmGetCpuAvailMask() {
    uintptr_t systemMask = 0;
    if (!readSystemAffinity(systemMask)) {
        return 1;
    }
    // %X prints an unsigned int, so the line shows the low 32 bits of the mask while the return
    // value keeps the full width.
    debugLog("dvmGetCpuAvailMask current process %X thread ID %X value %X\n", processId(),
             threadId(), static_cast<unsigned>(systemMask));
    return systemMask;
}

uintptr_t dvmGetTaskAffinity() {
    uintptr_t processMask = 0;
    if (!readProcessAffinity(processMask)) {
        return 1;
    }
    debugLog("dvmGetTaskAffinity current process %X thread ID %X value %X\n", processId(),
             threadId(), static_cast<unsigned>(processMask));
    return processMask;
}

void dvmSetTaskAffinity(uintptr_t mask) {
    writeProcessAffinity(mask);
    debugLog("dvmSetTaskAffinity current process %X thread ID %X value %X\n", processId(),
             threadId(), static_cast<unsigned>(mask));
}

void dvmSetThreadAffinity(uintptr_t mask) {
    writeThreadAffinity(mask);
    // The thread's own id stands for its handle.
    debugLog("dvmSetThreadAffinity current thread %X thread ID %X value %X\n", threadId(),
             threadId(), static_cast<unsigned>(mask));
}

void recordTryProcessor(int32_t& ranOnCpu) {
    // Must come before the reset below: once the mask is widened, the lowest processor of the new
    // mask would be reported.
    ranOnCpu = dvmGetCurrentCPU();
    debugLog("current test running on CPU %d\n", ranOnCpu);
    dvmSetTaskAffinity(dvmGetCpuAvailMask());
}
