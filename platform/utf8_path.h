#pragma once

#include <filesystem>
#include <string>

// Paths are UTF-8 texts throughout the library. A std::filesystem::path (and every stream or
// file operation that takes one) made from a plain std::string reads it in the system's
// narrow code page on Windows, which mangles every name beyond ASCII; made from UTF-8 code
// units it is converted to the system's wide form there, and kept as it is on Linux.

inline std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

inline std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}
