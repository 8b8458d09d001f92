#include "host/hints.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string discoveryDirectory() {
    std::string root = environmentValue("DURIZER_SYSFS_ROOT");
    if (root.empty()) {
        root = "/sys";
    }
    return root + "/class/input";
}

void hintUnknownDevice(const std::string& device, const std::vector<std::string>& listed,
                       bool idSent) {
    std::cerr << "mousediag: no device " << device;
    if (!idSent) {
        std::cerr << " in this session: devices come from id (send id first) or from a "
                     "--state file\n";
    } else if (listed.empty()) {
        std::cerr << ": id found no pointing devices in " << discoveryDirectory()
                  << " (DURIZER_SYSFS_ROOT sets another sysfs root)\n";
    } else {
        std::cerr << "; id found " << joined(listed) << "\n";
    }
}

void hintWindowNotOpened() {
    const std::string display = environmentValue("DISPLAY");
    if (display.empty()) {
        std::cerr << "mousediag: DISPLAY is not set, so the pointer test window has no X "
                     "display to open on; run it on a desktop, or on Xvfb with DISPLAY=:N\n";
    } else {
        std::cerr << "mousediag: the pointer test window could not be opened on display " << display
                  << " (DISPLAY); is that X server running, and may this user "
                  << "use it?\n";
    }
}

void hintRetriesOutOfRange(const std::string& retries) {
    std::cerr << "mousediag: --retries " << retries
              << " is out of range: retries (the tries after a failed one) is 0 to 5\n";
}

void hintFaultChecksOutOfRange() {
    std::cerr << "mousediag: a fault check is out of range: --clicks 1 to 50, --hold 1 to 10 "
                 "seconds, --buttons 1 to 7 (1 middle, 2 back, 4 forward), --wheel 1 to 50\n";
}

void hintLibraryNotLoaded() {
    std::cerr << "mousediag: name the library with --lib PATH (by default mousediag loads "
                 "libdurizer.so from its own directory, or else the installed "
              << DURIZER_SONAME << ")\n";
}

void warnWithoutDictionaries(const std::string& language) {
    std::string looked;
    for (const char* domain : {"sdl", "vmlhw", "vmosi", "durizer"}) {
        const std::string name = std::string(domain) + "." + language + ".xml";
        std::error_code failure;
        if (fs::exists(name, failure)) {
            return;
        }
        looked += (looked.empty() ? "" : ", ") + name;
    }
    std::error_code failure;
    std::cerr << "mousediag: warning: no dictionary for --lang " << language << " in "
              << fs::current_path(failure).string() << " (looked for " << looked
              << "); the texts stay English\n";
}

void reportStateNotSaved(const std::string& path) {
    std::error_code failure;
    fs::path parent = fs::path(path).parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    std::cerr << "mousediag: the state could not be saved to " << path;
    if (!fs::is_directory(parent, failure)) {
        std::cerr << ": the directory " << parent.string() << " does not exist";
    } else if (fs::is_directory(path, failure)) {
        std::cerr << ": it is a directory";
    } else {
        std::cerr << ": check that " << parent.string() << " is writable";
    }
    std::cerr << "\n";
}
