#pragma once

#include <string>

#include "platform/file_read.h"

// The steps of readRegularFile that every platform's reader shares.

inline FileReadResult fileReadFailure(FileReadStatus status, const std::string& reason) {
    FileReadResult result;
    result.status = status;
    result.reason = reason;
    return result;
}

// A read that went past the limit: its first `limit` bytes when truncating, else tooLarge.
inline FileReadResult applyReadLimit(FileReadResult result, const FileReadOptions& options) {
    if (result.status == FileReadStatus::read && result.content.size() > options.limit) {
        if (!options.truncate) {
            return fileReadFailure(FileReadStatus::tooLarge,
                                   "longer than " + std::to_string(options.limit) + " bytes");
        }
        result.content.resize(options.limit);
    }
    return result;
}
