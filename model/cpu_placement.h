#pragma once

#include <cstdint>

// Processor masks: bit n = processor n, pointer-sized. Every call writes one debug-log line,
// except when the system query fails (then the answer is 1 and nothing is logged).

int dvmGetCurrentCPU();
// Every processor the system offers the process.
uintptr_t dvmGetCpuAvailMask();
uintptr_t dvmGetTaskAffinity();
void dvmSetTaskAffinity(uintptr_t mask);
void dvmSetThreadAffinity(uintptr_t mask);

// The processor number that dvmGetCurrentCPU reports for a process mask: the lowest set bit
// among bits 0 to 30, else 31 when a higher bit is set (0 for an empty mask).
int processorNumberOfMask(uintptr_t mask);

// After every try of a test: note the processor the try ended on and give the process every
// processor back.
void recordTryProcessor(int32_t& ranOnCpu);
