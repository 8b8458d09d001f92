#include "platform/windows/raw_input_device_name.h"

#include <algorithm>

namespace {

char foldAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

std::string instanceIdOfRawInputName(const std::string& rawName) {
    // The device interface prefix: "\\?\" from user mode, "\??\" on some systems.
    std::string rest;
    for (const char* prefix : {"\\\\?\\", "\\??\\"}) {
        if (rawName.compare(0, 4, prefix) == 0) {
            rest = rawName.substr(4);
        }
    }
    // The interface class's GUID ends the name.
    const size_t guid = rest.rfind("#{");
    if (guid == std::string::npos || guid == 0 || rest.back() != '}') {
        return "";
    }
    rest.resize(guid);
    std::replace(rest.begin(), rest.end(), '#', '\\');
    return rest;
}

bool sameInstanceId(const std::string& a, const std::string& b) {
    return !a.empty() && std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                    [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}
