#include "platform/environment_variables.h"

#include <cstdlib>

std::optional<std::string> processEnvironmentVariable(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}
