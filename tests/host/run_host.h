#pragma once

#include <string>
#include <utility>
#include <vector>

#include "support/temporary_directory.h"
#include "support/whole_files.h"

struct HostRun {
    int status = -1;  // exit status, or -1 when the program did not exit normally
    std::string out;
    std::string err;
};

// Extra environment variables of a run: name, value; an empty value removes the variable.
using Environment = std::vector<std::pair<std::string, std::string>>;

inline const std::string kFixtures = DURIZER_FIXTURES_DIR;

// Online: neither the boot CD nor the vorpel environment.
inline const Environment kOnline = {{"KESTRIX_CD", ""}, {"VORPEL", ""}};

// Online, discovery on the sysfs tree at `sysfsRoot` (read by the Linux backends only).
inline Environment onTree(const std::string& sysfsRoot) {
    return {{"KESTRIX_CD", ""}, {"VORPEL", ""}, {"DURIZER_SYSFS_ROOT", sysfsRoot}};
}

// Online, on the one-mouse fixture tree, without a display.
inline Environment onPs2Mouse() {
    return {{"KESTRIX_CD", ""},
            {"VORPEL", ""},
            {"DISPLAY", ""},
            {"DURIZER_SYSFS_ROOT", kFixtures + "/sysfs-ps2"}};
}

// On the boot CD, on the one-mouse fixture tree.
inline Environment offlineOnPs2Mouse() {
    return {{"KESTRIX_CD", "1"}, {"VORPEL", ""}, {"DURIZER_SYSFS_ROOT", kFixtures + "/sysfs-ps2"}};
}

// Runs mousediag with `args` in `directory`, standard input from /dev/null, with the extra
// environment variables given.
HostRun runHost(const std::vector<std::string>& args, const std::string& directory,
                const Environment& environment = {});
