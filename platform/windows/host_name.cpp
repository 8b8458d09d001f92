#include "platform/host_name.h"

#include "platform/windows/windows_api.h"

std::string hostName() {
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = sizeof(name);
    if (!GetComputerNameA(name, &length)) {
        return "";
    }
    return std::string(name, length);
}
