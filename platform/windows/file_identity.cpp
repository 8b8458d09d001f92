#include "platform/file_identity.h"

#include "platform/windows/windows_api.h"

#include "platform/file_name_rules.h"
#include "platform/windows/wide_text.h"

namespace {

uint64_t joined(DWORD high, DWORD low) {
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

// Opened for its attributes only (no right to read the content is needed), sharing everything,
// so that no reader or writer of the file is disturbed. A device is not a file, and not opened.
bool fileIdentity(const std::string& path, FileIdentity& identity) {
    if (!windowsDeviceName(lastPathComponent(path)).empty()) {
        return false;
    }
    HANDLE file = CreateFileW(utf16FromUtf8(path).c_str(), FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    if (!known) {
        return false;
    }
    identity.volume = info.dwVolumeSerialNumber;
    identity.file = joined(info.nFileIndexHigh, info.nFileIndexLow);
    identity.size = joined(info.nFileSizeHigh, info.nFileSizeLow);
    identity.modified = static_cast<int64_t>(
        joined(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime));
    return true;
}
