#pragma once

#include <cstdint>

// Processor masks: bit n = processor n, as wide as a pointer.

// The current process's mask; false when it cannot be read.
bool readProcessAffinity(uintptr_t& mask);
// Every processor the system offers the process; false when it cannot be read.
bool readSystemAffinity(uintptr_t& mask);
bool writeProcessAffinity(uintptr_t mask);
bool writeThreadAffinity(uintptr_t mask);

// Printed where a log line shows a process or thread handle.
unsigned long currentProcessId();
unsigned long currentThreadId();
