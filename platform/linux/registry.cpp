#include "platform/registry.h"

// Linux has no registry: no key ever exists.
bool registryKeyExists(RegistryRoot, const std::string&) {
    return false;
}
