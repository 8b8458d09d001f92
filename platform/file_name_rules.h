#pragma once

#include <cstring>
#include <string>

// The rules of Windows for file names, portable so that a name the library makes itself can be
// held to them on every platform.

// The last component of a path ('/' and '\' both separate), which the rules apply to.
inline std::string lastPathComponent(const std::string& path) {
    const size_t separator = path.find_last_of("\\/");
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

// The device that `name` denotes on Windows ("CON" for "con.state": a device name holds with
// any extension and with blanks before it), or empty: CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9.
inline std::string windowsDeviceName(const std::string& name) {
    std::string base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') {
        base.pop_back();
    }
    for (char& c : base) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    const bool numbered = base.size() == 4 &&
                          (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) &&
                          base[3] >= '1' && base[3] <= '9';
    if (numbered || base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") {
        return base;
    }
    return "";
}

// What keeps Windows from storing `name` as one path component the way it is written: a device
// name, or a character Windows does not allow in a name (':' would name an alternate data
// stream of the file before it). Empty when Windows can store it.
inline std::string windowsFileNameProblem(const std::string& name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return "Windows does not allow control characters in a file name";
        }
        if (c == ':') {
            return "Windows does not allow ':' in a file name (it names an alternate data stream)";
        }
        if (std::strchr("<>\"|?*", c) != nullptr) {
            return std::string("Windows does not allow '") + c + "' in a file name";
        }
    }
    const std::string device = windowsDeviceName(name);
    return device.empty() ? "" : device + " is a device name on Windows";
}
