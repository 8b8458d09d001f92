#pragma once

#include <cstddef>
#include <limits>
#include <string>

// Reading files that come from outside the library: the state file, dictionaries, error maps,
// diagconfig.xml and sysfs attributes. A file is opened without blocking and read only when it
// is a regular file, so that a pipe, a device or a directory at the path can never stall or
// flood the caller; such a path counts as not readable. Callable from any thread; never throws
// except for exhausted memory.

enum class FileReadStatus {
    read,        // `content` holds the file (its first `limit` bytes when truncating)
    missing,     // nothing at the path
    notRegular,  // a directory, pipe, device or socket
    unreadable,  // there, but it cannot be opened or read (permission denied, I/O error)
    tooLarge,    // longer than `limit`, and not truncating
};

struct FileReadOptions {
    std::size_t limit = std::numeric_limits<std::size_t>::max();
    bool truncate = false;  // a longer file gives its first `limit` bytes instead of tooLarge
    bool lock = false;      // hold the whole-file lock (platform/file_lock.h) while reading
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::missing;
    std::string content;
    std::string reason;  // why it was not read, in the system's words; empty when read
};

FileReadResult readRegularFile(const std::string& path, const FileReadOptions& options = {});

// True for a status that says something is at the path that could not be read.
inline bool existsButUnread(FileReadStatus status) {
    return status == FileReadStatus::notRegular || status == FileReadStatus::unreadable ||
           status == FileReadStatus::tooLarge;
}
