/*
 * Opens an existing file just long enough to flush its buffered data to storage; false if either
 * step fails.
 */
#include "platform/file_sync.h"

#include <windows.h>

bool syncFileToStorage(const std::string& path) {
    // FlushFileBuffers demands write access.
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    const bool synced = FlushFileBuffers(file) != 0;
    CloseHandle(file);
    return synced;
}
