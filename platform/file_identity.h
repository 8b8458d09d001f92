#pragma once

#include <cstdint>
#include <string>

// What tells a file apart from every other file, and one version of its content from the next:
// the file system's identity of the file that a path names (links followed, so every spelling
// of the path and every link gives the same identity), and its size and last modification. A
// change of permissions is not a new version.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t file = 0;
    uint64_t size = 0;
    int64_t modified = 0;  // in the system's own units

    bool sameFile(const FileIdentity& other) const {
        return volume == other.volume && file == other.file;
    }
    bool operator==(const FileIdentity& other) const = default;
};

// The identity of what `path` names; false when nothing can be found there. Needs no right to
// read the file itself. Callable from any thread.
bool fileIdentity(const std::string& path, FileIdentity& identity);
