// The DLL's entry point. The process-wide objects are built by the C++ runtime around it;
// nothing here needs the per-thread notifications, so they are switched off at attach.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
