#include "host/state_file_guard.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "persist/state_file.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// Enough of a file's first bytes for the start of its root object (tag, number, class name).
constexpr std::streamsize kStartBytes = 64;

// The first bytes of a file; false when it cannot be read.
bool readStart(const std::string& path, std::string& start) {
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    start.resize(kStartBytes);
    in.read(start.data(), kStartBytes);
    start.resize(static_cast<size_t>(in.gcount()));
    return !in.bad();
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& content) {
    std::ifstream in(utf8Path(path), std::ios::binary);
    if (!in.is_open()) {
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool checkStateFile(const std::string& path, StateFileBefore& before, std::string& error) {
    std::error_code failure;
    const fs::file_status status = fs::status(utf8Path(path), failure);
    if (!fs::exists(status)) {
        return true;
    }
    if (fs::is_directory(status)) {
        error = "--state " + path + " is a directory, not a state file";
        return false;
    }
    if (!fs::is_regular_file(status)) {
        error = "--state " + path + " is not a regular file";
        return false;
    }
    std::string start;
    if (!readStart(path, start)) {
        error = "--state " + path + " cannot be read, so it is not replaced";
        return false;
    }
    before.existed = true;
    before.empty = start.empty();
    before.modified = fs::last_write_time(utf8Path(path), failure);
    // Only a state file is read whole: it is small, and another file may be anything.
    if (!before.empty &&
        (!beginsAsStateFileOf(start, kStateFileClass) || !readWholeFile(path, before.content))) {
        error = "--state " + path +
                " is not a state file of this component; it is left as it is (name a new "
                "file, or remove this one)";
        return false;
    }
    return true;
}

bool stateFileSaved(const std::string& path, const StateFileBefore& before) {
    std::string content;
    std::error_code failure;
    if (!fs::is_regular_file(utf8Path(path), failure) || !readWholeFile(path, content) ||
        !beginsAsStateFileOf(content, kStateFileClass)) {
        return false;
    }
    // A save that failed leaves the old state file behind, unchanged.
    return !before.existed || before.empty || content != before.content ||
           fs::last_write_time(utf8Path(path), failure) != before.modified;
}
