#include "platform/system_version.h"

#include <sys/utsname.h>

#include <cstdlib>

SystemVersion readSystemVersion() {
    SystemVersion version;
    utsname names{};
    if (uname(&names) == 0) {
        char* end = nullptr;
        version.majorVersion = static_cast<uint32_t>(std::strtoul(names.release, &end, 10));
        if (end != nullptr && *end == '.') {
            version.minorVersion = static_cast<uint32_t>(std::strtoul(end + 1, nullptr, 10));
        }
    }
    // sysfs publishes the whole USB tree on every kernel this library runs on.
    version.usbWalkSupported = true;
    return version;
}
