#include "platform/cpu_affinity.h"

#include <windows.h>

bool readProcessAffinity(uintptr_t& mask) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return false;
    }
    mask = process;
    return true;
}

bool readSystemAffinity(uintptr_t& mask) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return false;
    }
    mask = system;
    return true;
}

bool writeProcessAffinity(uintptr_t mask) {
    return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
}

bool writeThreadAffinity(uintptr_t mask) {
    return SetThreadAffinityMask(GetCurrentThread(), mask) != 0;
}

unsigned long currentProcessId() {
    return GetCurrentProcessId();
}

unsigned long currentThreadId() {
    return GetCurrentThreadId();
}
