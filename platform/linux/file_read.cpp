#include "platform/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_lock.h"
#include "platform/file_read_steps.h"

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kMostAhead = std::size_t{1} << 30;

FileReadResult openFailure(int error) {
    const FileReadStatus status =
        error == ENOENT || error == ENOTDIR ? FileReadStatus::missing : FileReadStatus::unreadable;
    return fileReadFailure(status, std::strerror(error));
}

const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a directory";
    }
    if (S_ISFIFO(mode)) {
        return "a pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "a device";
}

// Reads to the end or just past the limit; false with errno set on a read error. `claimed`
// (the size the file had when opened) lets a file arrive in one block and one read; one that
// grows meanwhile is still read to its end. A size beyond kMostAhead (some special files claim
// terabytes) is not taken at its word.
bool readAll(int descriptor, std::size_t limit, std::size_t claimed, std::string& content) {
    const std::size_t wanted = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    const std::size_t expected = std::min(claimed, kMostAhead);
    content.reserve(std::min(wanted, expected + kReadChunk));
    while (content.size() < wanted) {
        const std::size_t ahead = expected > content.size() ? expected - content.size() : 0;
        const std::size_t chunk =
            std::min(std::max(kReadChunk, ahead + 1), wanted - content.size());
        const std::size_t at = content.size();
        content.resize(at + chunk);
        const ssize_t got = ::read(descriptor, content.data() + at, chunk);
        if (got < 0) {
            content.resize(at);
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.resize(at + static_cast<std::size_t>(got));
        if (got == 0) {
            break;
        }
    }
    return true;
}

}  // namespace

FileReadResult readRegularFile(const std::string& path, const FileReadOptions& options) {
    // Checked before opening, so that opening a device has no side effect, and again after it,
    // since the path may have changed in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return openFailure(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return fileReadFailure(FileReadStatus::notRegular,
                               std::string("not a regular file but ") + kindOf(info.st_mode));
    }
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) {
        return openFailure(errno);
    }
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(descriptor);
        return fileReadFailure(FileReadStatus::notRegular, "not a regular file");
    }
    const bool locked = options.lock && lockWholeFile(descriptor);
    FileReadResult result;
    result.status = FileReadStatus::read;
    if (!readAll(descriptor, options.limit, static_cast<std::size_t>(info.st_size),
                 result.content)) {
        result = fileReadFailure(FileReadStatus::unreadable, std::strerror(errno));
    }
    if (locked) {
        unlockWholeFile(descriptor);
    }
    ::close(descriptor);
    return applyReadLimit(std::move(result), options);
}
