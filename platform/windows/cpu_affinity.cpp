#include "platform/cpu_affinity.h"

#include "platform/windows/windows_api.h"

namespace {

// One call answers both masks; `systemMask` picks the one the caller wants.
bool readAffinity(uintptr_t& mask, bool systemMask) {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) {
        return false;
    }
    mask = systemMask ? system : process;
    return true;
}

}  // namespace

bool readProcessAffinity(uintptr_t& mask) {
    return readAffinity(mask, false);
}

bool readSystemAffinity(uintptr_t& mask) {
    return readAffinity(mask, true);
}

bool writeProcessAffinity(uintptr_t mask) {
    return SetProcessAffinityMask(GetCurrentProcess(), mask) != 0;
}

bool writeThreadAffinity(uintptr_t mask) {
    // The call returns the thread's previous mask, so zero means failure.
    return SetThreadAffinityMask(GetCurrentThread(), mask) != 0;
}

unsigned long currentProcessId() {
    return GetCurrentProcessId();
}

unsigned long currentThreadId() {
    return GetCurrentThreadId();
}
