/*
 * Locates the sysfs tree and reads single attributes from it. An unset or empty variable selects
 * /sys, and any status other than a completed read becomes nullopt.
 */
#include "platform/linux/sysfs_files.h"

#include <cstdlib>

#include "platform/file_read.h"

std::filesystem::path sysfsRoot() {
    const char* root = std::getenv("DURIZER_SYSFS_ROOT");
    return std::filesystem::path(root != nullptr && root[0] != '\0' ? root : "/sys");
}

std::optional<std::string> readSysfsAttribute(const std::filesystem::path& path) {
    FileReadResult file = readRegularFile(path.string(), {.limit = kSysfsAttributeLimit});
    if (file.status != FileReadStatus::read) {
        return std::nullopt;
    }
    return std::move(file.content);
}
