#include "platform/file_lock.h"

#include "platform/windows/windows_api.h"

#include <io.h>

namespace {

constexpr int kLockTries = 10;

HANDLE handleOf(int descriptor) {
    return descriptor < 0 ? INVALID_HANDLE_VALUE
                          : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// The whole range, however long the file grows.
OVERLAPPED wholeFile() {
    OVERLAPPED from{};
    return from;
}

// A shared lock: readers do not hold each other up, while writers and exclusive lockers are
// kept out (Windows refuses other processes' writes to a locked range). LockFileEx answers a
// conflict at once and the same way on Windows and under Wine, which the C runtime's
// _locking does not.
bool tryLock(HANDLE file) {
    OVERLAPPED from = wholeFile();
    return LockFileEx(file, LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &from) != 0;
}

}  // namespace

bool lockWholeFile(int descriptor) {
    HANDLE file = handleOf(descriptor);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    for (int attempt = 0; attempt < kLockTries; ++attempt) {
        if (attempt > 0) {
            Sleep(1000);
        }
        if (tryLock(file)) {
            return true;
        }
    }
    return false;
}

bool lockWholeFile(std::FILE* file) {
    return file != nullptr && lockWholeFile(_fileno(file));
}

void unlockWholeFile(int descriptor) {
    HANDLE file = handleOf(descriptor);
    if (file != INVALID_HANDLE_VALUE) {
        OVERLAPPED from = wholeFile();
        UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &from);
    }
}

void unlockWholeFile(std::FILE* file) {
    if (file != nullptr) {
        unlockWholeFile(_fileno(file));
    }
}
