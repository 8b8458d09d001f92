#include "platform/file_read.h"

#include "platform/windows/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <utility>

#include "platform/file_lock.h"
#include "platform/file_name_rules.h"
#include "platform/file_read_steps.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr std::size_t kReadChunk = 64 * 1024;

FileReadResult openFailure(DWORD error) {
    const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
                         error == ERROR_INVALID_NAME;
    return fileReadFailure(missing ? FileReadStatus::missing : FileReadStatus::unreadable,
                           systemMessage(error));
}

const char* kindOf(DWORD type) {
    return type == FILE_TYPE_PIPE ? "a pipe" : "a device";
}

// Reads to the end or just past the limit; false with the system's error on a read failure.
bool readAll(HANDLE file, std::size_t limit, std::string& content, DWORD& error) {
    const std::size_t wanted = limit == std::numeric_limits<std::size_t>::max() ? limit : limit + 1;
    while (content.size() < wanted) {
        const std::size_t chunk = std::min(kReadChunk, wanted - content.size());
        const std::size_t at = content.size();
        content.resize(at + chunk);
        DWORD got = 0;
        if (!ReadFile(file, content.data() + at, static_cast<DWORD>(chunk), &got, nullptr)) {
            error = GetLastError();
            content.resize(at);
            return false;
        }
        content.resize(at + got);
        if (got == 0) {
            break;
        }
    }
    return true;
}

}  // namespace

FileReadResult readRegularFile(const std::string& path, const FileReadOptions& options) {
    // A device name ("con.state") is never opened: a serial port or the console could block.
    const std::string device = windowsDeviceName(lastPathComponent(path));
    if (!device.empty()) {
        return fileReadFailure(FileReadStatus::notRegular,
                               "not a regular file but the device " + device);
    }
    // Checked before opening, so that a directory is never opened, and the kind of the opened
    // handle again after it (devices such as NUL or COM1 have no attributes to tell).
    const std::wstring widePath = utf16FromUtf8(path);
    const DWORD attributes = GetFileAttributesW(widePath.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return openFailure(GetLastError());
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        return fileReadFailure(FileReadStatus::notRegular, "not a regular file but a directory");
    }
    HANDLE file = CreateFileW(widePath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return openFailure(GetLastError());
    }
    const DWORD type = GetFileType(file);
    if (type != FILE_TYPE_DISK) {
        CloseHandle(file);
        return fileReadFailure(FileReadStatus::notRegular,
                               std::string("not a regular file but ") + kindOf(type));
    }
    // The whole-file lock works on C runtime descriptors; the descriptor owns the handle now.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDONLY);
    if (descriptor < 0) {
        CloseHandle(file);
        return fileReadFailure(FileReadStatus::unreadable, "no descriptor for the file");
    }
    const bool locked = options.lock && lockWholeFile(descriptor);
    FileReadResult result;
    result.status = FileReadStatus::read;
    DWORD error = 0;
    if (!readAll(file, options.limit, result.content, error)) {
        result = fileReadFailure(FileReadStatus::unreadable, systemMessage(error));
    }
    if (locked) {
        unlockWholeFile(descriptor);
    }
    _close(descriptor);
    return applyReadLimit(std::move(result), options);
}
