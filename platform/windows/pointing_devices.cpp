#include "platform/pointing_devices.h"

#include <windows.h>

// Windows describes its pointing devices through the management service
// (platform/management_objects.h); this list of input nodes is the Linux source, empty here.
std::vector<PointingDeviceRecord> dvmListPointingDevices() {
    return {};
}

std::string dvmHostName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof(name);
    if (!GetComputerNameA(name, &length)) {
        return "";
    }
    return std::string(name, length);
}
