#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temporary_directory.h"

// The files a fuzz harness hands to the library lie in a TempDir of its own (tests/support),
// removed again when the program ends.

// The scratch directory as the current directory while alive, for the library's files that are
// named relative to it; the fuzzer's own paths are relative to the directory it started in.
class InScratchDirectory {
  public:
    explicit InScratchDirectory(const TempDir& scratch)
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(scratch.path());
    }
    ~InScratchDirectory() { std::filesystem::current_path(previous_); }
    InScratchDirectory(const InScratchDirectory&) = delete;
    InScratchDirectory& operator=(const InScratchDirectory&) = delete;

  private:
    std::filesystem::path previous_;
};

// Creates or replaces a file (and the folders above it) with the given bytes.
inline void putFile(const std::filesystem::path& path, const std::string& bytes) {
    std::error_code ignored;
    std::filesystem::create_directories(path.parent_path(), ignored);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The text up to the next `separator` (or the end), moving `rest` past it.
inline std::string nextField(std::string& rest, char separator) {
    const size_t end = rest.find(separator);
    std::string field = rest.substr(0, end);
    rest.erase(0, end == std::string::npos ? rest.size() : end + 1);
    return field;
}
