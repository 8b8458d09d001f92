/*
 * Flushes a file to storage through a read-only descriptor; a failed open or sync returns false.
 */
#include "platform/file_sync.h"

#include <fcntl.h>
#include <unistd.h>

bool syncFileToStorage(const std::string& path) {
    int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    bool synced = fsync(descriptor) == 0;
    close(descriptor);
    return synced;
}
