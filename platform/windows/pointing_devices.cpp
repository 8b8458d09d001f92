#include "platform/pointing_devices.h"

#include <windows.h>

#include "platform/platform_log.h"

// Discovery through the management class of pointing devices is not built for Windows yet:
// the machine reports no pointing device, and says so in the debug log.
std::vector<PointingDeviceRecord> dvmListPointingDevices() {
    platformLog("Pointing device discovery is not available in this Windows build: no devices\n");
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
