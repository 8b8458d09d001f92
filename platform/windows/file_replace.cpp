#include "platform/file_replace.h"

#include "platform/windows/windows_api.h"

#include <algorithm>
#include <atomic>
#include <random>
#include <utility>

#include "platform/file_name_rules.h"
#include "platform/file_replace_steps.h"
#include "platform/windows/system_message.h"
#include "platform/windows/wide_text.h"

struct PendingReplacement {
    std::string target;
    std::string temporary;
    // Open until the rename is done, shared for reading and the rename only: while it is open no
    // other save can open the file for writing, which tells them that this save still runs,
    // and readers of the target are never refused, also after the rename.
    HANDLE file = INVALID_HANDLE_VALUE;
};

namespace {

constexpr int kNameTries = 100;
constexpr int kMoveTries = 100;

// A name beside `target` that no file had a moment ago; unique across threads and processes.
std::string temporaryName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    static const unsigned salt = std::random_device{}();
    return temporaryNameFor(target, GetCurrentProcessId(), salt, counter.fetch_add(1));
}

// The directory part of `path` with its separator ("" for a bare name), and the name after it.
void splitPath(const std::string& path, std::string& directory, std::string& name) {
    const size_t separator = path.find_last_of("\\/:");
    directory = separator == std::string::npos ? "" : path.substr(0, separator + 1);
    name = separator == std::string::npos ? path : path.substr(separator + 1);
}

// Removes the new files of saves that ended before their rename. Opening one for writing
// without sharing succeeds only when no save holds it open, and the file goes with the handle.
void removeAbandonedTemporaries(const std::string& target) {
    std::string directory;
    std::string targetName;
    splitPath(target, directory, targetName);
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(utf16FromUtf8(target + ".tmp.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::string name = utf8FromUtf16(found.cFileName, MAX_PATH);
        if (!isTemporaryNameFor(name, targetName) ||
            (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
            continue;
        }
        HANDLE abandoned =
            CreateFileW(utf16FromUtf8(directory + name).c_str(), GENERIC_WRITE | DELETE, 0, nullptr,
                        OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (abandoned != INVALID_HANDLE_VALUE) {
            CloseHandle(abandoned);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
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

// Creates the new file, writes it and makes it durable, keeping it open; false with `reason`
// (the pending replacement's release then removes the file).
bool writeNewFile(PendingReplacement& pending, const std::string& bytes, std::string& reason) {
    for (int attempt = 0; attempt < kNameTries && pending.file == INVALID_HANDLE_VALUE; ++attempt) {
        pending.temporary = temporaryName(pending.target);
        pending.file = CreateFileW(utf16FromUtf8(pending.temporary).c_str(), GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr);
        if (pending.file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            break;
        }
    }
    if (pending.file == INVALID_HANDLE_VALUE) {
        reason = systemMessage(GetLastError());
        return false;
    }
    if (!writeAll(pending.file, bytes) || !FlushFileBuffers(pending.file)) {
        reason = systemMessage(GetLastError());
        return false;
    }
    return true;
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

void PendingReplacementDeleter::operator()(PendingReplacement* pending) const {
    if (pending->file != INVALID_HANDLE_VALUE) {
        CloseHandle(pending->file);
        DeleteFileW(utf16FromUtf8(pending->temporary).c_str());
    }
    delete pending;
}

// Links are not followed here: the target is the path itself.
PendingReplacementHandle beginReplacement(const std::string& path, const std::string& bytes,
                                          std::string& reason) {
    // A device or stream name would take the bytes somewhere else, or nowhere.
    const std::string problem = windowsFileNameProblem(lastPathComponent(path));
    if (!problem.empty()) {
        reason = problem;
        return nullptr;
    }
    const DWORD attributes = GetFileAttributesW(utf16FromUtf8(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        reason = "Is a directory";
        return nullptr;
    }
    PendingReplacementHandle pending(new PendingReplacement);
    pending->target = path;
    removeAbandonedTemporaries(path);
    if (!writeNewFile(*pending, bytes, reason)) {
        return nullptr;
    }
    return pending;
}

bool finishReplacement(PendingReplacementHandle pending, std::string& reason) {
    if (!moveOver(pending->temporary, pending->target)) {
        reason = systemMessage(GetLastError());
        return false;
    }
    CloseHandle(pending->file);
    pending->file = INVALID_HANDLE_VALUE;
    return true;
}

bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason) {
    PendingReplacementHandle pending = beginReplacement(path, bytes, reason);
    return pending != nullptr && finishReplacement(std::move(pending), reason);
}
