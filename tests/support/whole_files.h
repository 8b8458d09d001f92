#pragma once

#include <fstream>
#include <sstream>
#include <string>

// A file's bytes as one text (empty when it cannot be read), and a file made of one text
// (created or truncated).
inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}
