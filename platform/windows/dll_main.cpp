// The DLL's entry point. The process-wide objects are built by the C++ runtime around it;
// nothing here needs the per-thread notifications, so they are switched off at attach. The
// loader refuses that for a DLL with thread-local storage callbacks (error 126), which the
// runtime gives this one: the runtime's callbacks still run at every thread's end, and nothing
// of the library's own depends on them (platform/thread_end.h).

#include "platform/windows/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
