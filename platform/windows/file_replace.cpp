#include "platform/file_replace.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <random>

#include "platform/file_name_rules.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

namespace {

constexpr int kNameTries = 100;
constexpr int kMoveTries = 100;

// A name beside `target` that no file had a moment ago; unique across threads and processes.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp.%lu.%u.%u", GetCurrentProcessId(), salt,
                  counter.fetch_add(1));
    return target + suffix;
}

bool writeAll(HANDLE file, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        DWORD wrote = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(bytes.size() - done, 1u << 30));
        if (!WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr)) {
            return false;
        }
        if (wrote == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += wrote;
    }
    return true;
}

// Creates the temporary file, writes it and makes it durable; false with `reason` and nothing
// left over.
bool writeNewFile(const std::string& target, const std::string& bytes, std::string& temporary,
                  std::string& reason) {
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < kNameTries && file == INVALID_HANDLE_VALUE; ++attempt) {
        temporary = temporaryName(target);
        file = CreateFileW(utf16FromUtf8(temporary).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (file == INVALID_HANDLE_VALUE) {
        reason = systemMessage(GetLastError());
        return false;
    }
    bool written = writeAll(file, bytes) && FlushFileBuffers(file);
    DWORD error = written ? 0 : GetLastError();
    if (!CloseHandle(file) && written) {
        written = false;
        error = GetLastError();
    }
    if (!written) {
        reason = systemMessage(error);
        DeleteFileW(utf16FromUtf8(temporary).c_str());
    }
    return written;
}

// Renames the new file over the target. Windows refuses while someone has the target open
// without delete sharing (a reader, another save in its last step); such a refusal passes within
// moments, so it is retried for up to about a second.
bool moveOver(const std::string& temporary, const std::string& target) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(utf16FromUtf8(temporary).c_str(), utf16FromUtf8(target).c_str(),
                        MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return true;
        }
        const DWORD error = GetLastError();
        if (attempt >= kMoveTries ||
            (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION)) {
            SetLastError(error);
            return false;
        }
        Sleep(10);
    }
}

}  // namespace

// Links are not followed here: the target is the path itself.
bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason) {
    // A device or stream name would take the bytes somewhere else, or nowhere.
    const std::string problem = windowsFileNameProblem(lastPathComponent(path));
    if (!problem.empty()) {
        reason = problem;
        return false;
    }
    const DWORD attributes = GetFileAttributesW(utf16FromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "Is a directory";
        return false;
    }
    std::string temporary;
    if (!writeNewFile(path, bytes, temporary, reason)) {
        return false;
    }
    if (!moveOver(temporary, path)) {
        reason = systemMessage(GetLastError());
        DeleteFileW(utf16FromUtf8(temporary).c_str());
        return false;
    }
    return true;
}
