#include "platform/system_version.h"

#include "platform/windows/windows_api.h"

#include "platform/windows/system_version_record.h"

SystemVersion systemVersionFromRecord(const OSVERSIONINFOA* record) {
    SystemVersion version;
    if (record == nullptr) {
        return version;
    }
    version.majorVersion = record->dwMajorVersion;
    version.minorVersion = record->dwMinorVersion;
    version.usbWalkSupported =
        record->dwPlatformId == VER_PLATFORM_WIN32_NT && record->dwMajorVersion >= 5;
    return version;
}

SystemVersion readSystemVersion() {
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = sizeof(info);
    // Deprecated but still the record the USB rule is written for; without a manifest Windows
    // answers at most 6.2 here, which the rule treats like any later NT.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool known = GetVersionExA(&info) != 0;
#pragma GCC diagnostic pop
    return systemVersionFromRecord(known ? &info : nullptr);
}
