#include "platform/file_lock.h"

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLockTries = 10;

bool setWholeFileLock(int descriptor, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;  // to the end, however long the file grows
    return fcntl(descriptor, F_SETLK, &lock) == 0;
}

}  // namespace

bool lockWholeFile(int descriptor) {
    if (descriptor < 0) {
        return false;
    }
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (attempt > 0) {
            sleep(1);
        }
        // A read lock: the file is opened for reading, and writers taking the lock must wait.
        if (setWholeFileLock(descriptor, F_RDLCK)) {
            return true;
        }
    }
    return false;
}

bool lockWholeFile(std::FILE* file) {
    return file != nullptr && lockWholeFile(fileno(file));
}

void unlockWholeFile(int descriptor) {
    if (descriptor >= 0) {
        setWholeFileLock(descriptor, F_UNLCK);
    }
}

void unlockWholeFile(std::FILE* file) {
    if (file != nullptr) {
        unlockWholeFile(fileno(file));
    }
}
