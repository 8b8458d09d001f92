#include "platform/environment_variables.h"

#include "platform/windows/windows_api.h"

#include "platform/windows/wide_text.h"

std::optional<std::string> processEnvironmentVariable(const std::string& name) {
    const std::wstring wideName = utf16FromUtf8(name);
    if (wideName.empty()) {
        return std::nullopt;
    }
    // The size with the terminating NUL (1 for an empty value); 0 when there is no variable.
    DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    std::wstring value;
    while (needed > 0) {
        value.resize(needed);
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
        if (length == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
            return std::nullopt;  // removed meanwhile
        }
        if (length < needed) {
            return utf8FromUtf16(value.data(), length);
        }
        needed = length;  // grown meanwhile
    }
    return std::nullopt;
}
