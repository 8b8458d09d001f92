/*
 * Replaces a file's whole content through a temporary file in the same directory. The path is
 * first followed through its symbolic links, so the link stays and the file it leads to is
 * replaced. The bytes are then written and synced under the temporary name, and a rename puts them
 * in place. Because the rename comes last, a failure before it leaves the old content untouched.
 */
#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr int kLinkLimit = 40;  // the system's own limit on links followed in one path
constexpr int kNameTries = 100;

// The file a chain of symbolic links at `path` ends in; `path` itself when it is no link.
bool finalTarget(const std::string& path, std::string& target, std::string& reason) {
    fs::path at = path;
    for (int hop = 0; hop < kLinkLimit; ++hop) {
        std::error_code error;
        // A path that does not exist is no link either, so a file yet to be created becomes its
        // own target.
        if (!fs::is_symlink(fs::symlink_status(at, error))) {
            target = at.string();
            return true;
        }
        const fs::path next = fs::read_symlink(at, error);
        if (error) {
            reason = error.message();
            return false;
        }
        // A relative link counts from the directory that holds it: /a/b linking to c/d leads to
        // /a/c/d.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    reason = std::strerror(ELOOP);
    return false;
}

// A name beside `target` that no file had a moment ago; unique across threads and processes.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp.%ld.%u.%u", static_cast<long>(::getpid()), salt,
                  counter.fetch_add(1));
    return target + suffix;
}

bool writeAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            if (wrote == 0) {
                // A write of nothing sets no errno, yet the caller builds its reason from it.
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Creates the temporary file, writes and syncs it; false with `reason` and nothing left over.
bool writeNewFile(const std::string& target, const std::string& bytes, std::string& temporary,
                  std::string& reason) {
    int descriptor = -1;
    for (int attempt = 0; attempt < kNameTries && descriptor < 0; ++attempt) {
        temporary = temporaryName(target);
        // O_EXCL makes an existing name fail with EEXIST, which leads to another name; other
        // errors end the attempts.
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            break;
        }
    }
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bool written = writeAll(descriptor, bytes) && ::fsync(descriptor) == 0;
    // Saved at once, since close and unlink may change errno.
    int error = written ? 0 : errno;
    if (::close(descriptor) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        reason = std::strerror(error);
        ::unlink(temporary.c_str());
    }
    return written;
}

}  // namespace

bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason) {
    std::string target;
    if (!finalTarget(path, target, reason)) {
        return false;
    }
    struct stat info {};
    // Checked before anything is written; a target that does not exist passes.
    if (::stat(target.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return false;
    }
    std::string temporary;
    if (!writeNewFile(target, bytes, temporary, reason)) {
        return false;
    }
    // Both names share a directory, so the rename replaces the target in one step.
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        reason = std::strerror(errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}
