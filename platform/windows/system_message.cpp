#include "platform/windows/system_message.h"

#include "platform/windows/wide_text.h"

std::string systemMessage(DWORD error) {
    if (error == ERROR_SUCCESS) {
        return "";
    }
    wchar_t buffer[512] = {};
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
                       0, buffer, sizeof buffer / sizeof buffer[0], nullptr);
    std::string text = utf8FromUtf16(buffer, length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    return text.empty() ? "system error " + std::to_string(error) : text;
}
