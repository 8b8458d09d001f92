#include "model/file_exists.h"

#include "platform/file_read.h"

bool fileExists(const std::string& path) {
    // Nothing is read; a pipe at the path must not block the question.
    return readRegularFile(path, {.limit = 0, .truncate = true}).status == FileReadStatus::read;
}
