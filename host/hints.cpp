/*
 * Prints explanations to standard error, each starting with "mousediag: ", for failures whose
 * cause can be told. The hint functions return nothing, so the exit status stays with their
 * callers, and a filesystem error counts as "not there" rather than being thrown. What they say
 * depends on the environment variables and the current directory at the moment of the call, so one
 * made after a change of directory looks in the new one.
 */
#include "host/hints.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

#include "host/platform_texts.h"
#include "mouse/recorded_wmi_answer.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// The separator is added once there is text before it: mouse0 and mouse1 give "mouse0, mouse1",
// and an empty list gives an empty text.
std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        text += (text.empty() ? "" : ", ") + name;
    }
    return text;
}

// An unset variable comes back as empty text, so callers treat unset and empty alike; a
// std::string must not be built from the null pointer.
std::string environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string discoveryPlace() {
    const std::string answer = environmentValue(kWmiAnswerVariable);
    return answer.empty() ? discoveryLocation() : "in the saved answer " + answer;
}

void hintUnknownDevice(const std::string& device, const std::vector<std::string>& listed,
                       bool idSent) {
    std::cerr << "mousediag: no device " << device;
    // Tested first, because an empty `listed` tells nothing about the machine until id has been
    // sent.
    if (!idSent) {
        std::cerr << " in this session: devices come from id (send id first) or from a "
                     "--state file\n";
    } else if (listed.empty()) {
        const bool saved = !environmentValue(kWmiAnswerVariable).empty();
        std::cerr << ": id found no pointing devices " << discoveryPlace() << " ("
                  << (saved ? std::string(kWmiAnswerVariable) + " names it"
                            : std::string(kOtherDiscoverySource))
                  << ")\n";
    } else {
        std::cerr << "; id found " << joined(listed) << "\n";
    }
}

void hintWindowNotOpened() {
    std::cerr << "mousediag: " << windowNotOpenedHint() << "\n";
}

void hintRetriesOutOfRange(const std::string& retries) {
    std::cerr << "mousediag: --retries " << retries
              << " is out of range: retries (the tries after a failed one) is 0 to 5\n";
}

void hintFaultChecksOutOfRange() {
    std::cerr << "mousediag: a fault check is out of range: --clicks 1 to 50, --hold 1 to 10 "
                 "seconds, --buttons 1 to 7 (1 middle, 2 back, 4 forward), --wheel 1 to 50, "
                 "--still 1 to 10 seconds\n";
}

void hintLibraryNotLoaded() {
    std::cerr << "mousediag: name the library with --lib PATH (by default mousediag loads "
              << kDefaultLibraryPlaces << ")\n";
}

void warnWithoutDictionaries(const std::string& language) {
    std::string looked;
    // One dictionary is enough to stay quiet. For language de the first name tried is sdl.de.xml;
    // the warning lists the names only when none of them was found.
    for (const char* domain : {"sdl", "vmlhw", "vmosi", "durizer"}) {
        const std::string name = std::string(domain) + "." + language + ".xml";
        std::error_code failure;
        if (fs::exists(utf8Path(name), failure)) {
            return;
        }
        looked += (looked.empty() ? "" : ", ") + name;
    }
    std::error_code failure;
    std::cerr << "mousediag: warning: no dictionary for --lang " << language << " in "
              << utf8Text(fs::current_path(failure)) << " (looked for " << looked
              << "); the texts stay English (--data-dir DIR runs the session in the directory "
                 "that holds them)\n";
}

void reportStateNotSaved(const std::string& path) {
    std::error_code failure;
    // A bare file name has no parent part; "." then stands for the current directory in both the
    // check and the message.
    fs::path parent = utf8Path(path).parent_path();
    if (parent.empty()) {
        parent = ".";
    }
    std::cerr << "mousediag: the state could not be saved to " << path;
    if (!fs::is_directory(parent, failure)) {
        std::cerr << ": the directory " << utf8Text(parent) << " does not exist";
    } else if (fs::is_directory(utf8Path(path), failure)) {
        std::cerr << ": it is a directory";
    } else {
        std::cerr << ": check that " << utf8Text(parent) << " is writable";
    }
    std::cerr << "\n";
}
