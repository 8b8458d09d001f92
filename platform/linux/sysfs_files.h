#pragma once

#include <filesystem>
#include <optional>
#include <string>

// Files of sysfs, shared by the Linux backends that read it.

// DURIZER_SYSFS_ROOT, or "/sys": a saved copy of a machine's tree can be examined as well.
std::filesystem::path sysfsRoot();

// No attribute is longer than one page.
inline constexpr size_t kSysfsAttributeLimit = 4096;

// A whole attribute file. Empty when it is missing, not a regular file (a device node or a pipe
// in a copied or damaged tree would block or never end), unreadable, or larger than one page,
// which no attribute is.
std::optional<std::string> readSysfsAttribute(const std::filesystem::path& path);
