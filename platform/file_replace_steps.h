#pragma once

#include <cctype>
#include <cstdio>
#include <string>

// The names of replaceFileContent's new files, which every platform's backend shares.

// TARGET.tmp.<process id>.<salt>.<n>.
inline std::string temporaryNameFor(const std::string& target, unsigned long process, unsigned salt,
                                    unsigned count) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp.%lu.%u.%u", process, salt, count);
    return target + suffix;
}

// Whether `name` (a name in a directory, without the directory) is one of those names for a
// target named `targetName`: the suffix with exactly three groups of digits.
inline bool isTemporaryNameFor(const std::string& name, const std::string& targetName) {
    const std::string prefix = targetName + ".tmp.";
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) {
        return false;
    }
    int groups = 0;
    bool digits = false;
    for (size_t at = prefix.size(); at <= name.size(); ++at) {
        if (at == name.size() || name[at] == '.') {
            if (!digits) {
                return false;
            }
            ++groups;
            digits = false;
        } else if (std::isdigit(static_cast<unsigned char>(name[at]))) {
            digits = true;
        } else {
            return false;
        }
    }
    return groups == 3;
}
