#include "platform/windows/wide_text.h"

#include "platform/windows/windows_api.h"

#include <climits>
#include <cwchar>

std::string utf8FromUtf16(const wchar_t* text, size_t length) {
    if (text == nullptr) {
        return {};
    }
    length = wcsnlen(text, length);
    // A unit becomes at most 3 bytes of UTF-8, so this limit keeps the byte count within int.
    if (length == 0 || length > INT_MAX / 4) {
        return {};
    }
    const int units = static_cast<int>(length);
    const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) {
        return {};
    }
    std::string converted(static_cast<size_t>(bytes), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, units, converted.data(), bytes, nullptr, nullptr);
    return converted;
}

std::wstring utf16FromUtf8(const std::string& text) {
    if (text.empty() || text.size() > INT_MAX) {
        return {};
    }
    const int bytes = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, nullptr, 0);
    if (units <= 0) {
        return {};
    }
    std::wstring converted(static_cast<size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), bytes, converted.data(), units);
    return converted;
}
