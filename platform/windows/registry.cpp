#include "platform/registry.h"

#include "platform/windows/windows_api.h"

bool registryKeyExists(RegistryRoot root, const std::string& keyPath) {
    HKEY base = root == RegistryRoot::localMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    HKEY key = nullptr;
    if (RegOpenKeyExA(base, keyPath.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
        return false;
    }
    RegCloseKey(key);
    return true;
}
