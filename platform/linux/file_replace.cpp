#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#include "platform/file_replace_steps.h"

namespace fs = std::filesystem;

struct PendingReplacement {
    std::string target;
    std::string temporary;
    // Open until the rename is done: its lock tells other saves that this save still runs.
    int descriptor = -1;
};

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
    return temporaryNameFor(target, static_cast<unsigned long>(::getpid()), salt,
                            counter.fetch_add(1));
}

// An open file description lock over the whole file: unlike a process's record lock it belongs
// to this descriptor alone, so that it also keeps out the other threads of this process, and
// closing some other descriptor of the file never drops it. The system drops it with the last
// descriptor, when the process ends however it ends.
bool lockFile(int descriptor, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    int result = 0;
    do {
        result = ::fcntl(descriptor, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR && wait);
    return result == 0;
}

// Removes the file at `path` when no save holds it: its save ended before its rename. A file
// that cannot be opened, or that is held, stays.
void removeIfAbandoned(const std::string& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    // Still the file opened, once the lock is ours: a save ahead of it may have renamed it.
    if (::fstat(descriptor, &opened) == 0 && S_ISREG(opened.st_mode) &&
        lockFile(descriptor, F_RDLCK, false) && ::lstat(path.c_str(), &named) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        ::unlink(path.c_str());
    }
    ::close(descriptor);
}

void removeAbandonedTemporaries(const std::string& target) {
    const fs::path targetPath = target;
    const fs::path directory = targetPath.has_parent_path() ? targetPath.parent_path() : ".";
    const std::string targetName = targetPath.filename().string();
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end; !error && entry != end;
         entry.increment(error)) {
        if (isTemporaryNameFor(entry->path().filename().string(), targetName)) {
            removeIfAbandoned(entry->path().string());
        }
    }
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

// Creates the new file under a fresh name and locks it. Between the creation and the lock a
// cleanup of another save may take it for abandoned and remove it: then it is made again.
int createLockedFile(const std::string& target, std::string& temporary) {
    for (int attempt = 0; attempt < kNameTries; ++attempt) {
        temporary = temporaryName(target);
        const int descriptor =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0) {
            if (errno == EEXIST) {
                continue;
            }
            return -1;
        }
        // A file system without these locks leaves the file unlocked, and no cleanup can take it
        // for abandoned then either.
        lockFile(descriptor, F_WRLCK, true);
        struct stat info {};
        if (::fstat(descriptor, &info) == 0 && info.st_nlink > 0) {
            return descriptor;
        }
        ::close(descriptor);
    }
    errno = EEXIST;
    return -1;
}

// The new file takes the mode of the file it replaces, and its group (and owner) where this
// process may set them, as editors and package managers keep them; what may not be set stays
// as created. The owner first: changing it clears the set-id bits that the mode then restores.
void keepOwnershipAndMode(int descriptor, const struct stat& replaced) {
    if (::fchown(descriptor, ::geteuid() == 0 ? replaced.st_uid : static_cast<uid_t>(-1),
                 replaced.st_gid) != 0) {
        // Not a member of the group: the new file keeps this process's group.
    }
    ::fchmod(descriptor, replaced.st_mode & 07777);
}

}  // namespace

void PendingReplacementDeleter::operator()(PendingReplacement* pending) const {
    if (pending->descriptor >= 0) {
        ::unlink(pending->temporary.c_str());
        ::close(pending->descriptor);
    }
    delete pending;
}

PendingReplacementHandle beginReplacement(const std::string& path, const std::string& bytes,
                                          std::string& reason) {
    PendingReplacementHandle pending(new PendingReplacement);
    if (!finalTarget(path, pending->target, reason)) {
        return nullptr;
    }
    struct stat info {};
    const bool replacing = ::stat(pending->target.c_str(), &info) == 0;
    if (replacing && S_ISDIR(info.st_mode)) {
        reason = std::strerror(EISDIR);
        return nullptr;
    }
    removeAbandonedTemporaries(pending->target);
    pending->descriptor = createLockedFile(pending->target, pending->temporary);
    if (pending->descriptor < 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    if (replacing) {
        keepOwnershipAndMode(pending->descriptor, info);
    }
    if (!writeAll(pending->descriptor, bytes) || ::fsync(pending->descriptor) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    return pending;
}

bool finishReplacement(PendingReplacementHandle pending, std::string& reason) {
    if (::rename(pending->temporary.c_str(), pending->target.c_str()) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    // The bytes are durable since the fsync; closing can report nothing more about them.
    ::close(pending->descriptor);
    pending->descriptor = -1;
    return true;
}

bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason) {
    PendingReplacementHandle pending = beginReplacement(path, bytes, reason);
    return pending != nullptr && finishReplacement(std::move(pending), reason);
}
