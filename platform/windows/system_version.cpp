#include "platform/system_version.h"

#include <windows.h>

SystemVersion dvmGetSystemVersion() {
    SystemVersion version;
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // Deprecated but still the record the USB rule is written for; no manifest is needed for
    // the NT major version the rule asks about.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool known = GetVersionExA(&info) != 0;
#pragma GCC diagnostic pop
    if (known) {
        version.majorVersion = info.dwMajorVersion;
        version.minorVersion = info.dwMinorVersion;
        // The host controller and hub requests of the walk exist as used on NT 5.x only.
        version.usbWalkSupported =
            info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion == 5;
    }
    return version;
}
