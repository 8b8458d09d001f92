/*
 * Supplies the Linux wording that the shared help text and the hints insert: the library's names,
 * the sysfs place of discovery and the X display. The constants are fixed, while discoveryLocation
 * and windowNotOpenedHint read the environment at each call.
 */
#include "host/platform_texts.h"

#include <cstdlib>

const char* const kLibraryOptionHelp =
    R"(  --lib PATH               the library (default: libdurizer.so beside this program, or
                           else the installed libdurizer.so.9 that the loader finds)
)";

const char* const kDiscoveryAndWindowHelp =
    R"(Discovery reads sysfs under DURIZER_SYSFS_ROOT (default /sys). The pointer test window needs
an X display (DISPLAY).
)";

// DURIZER_SONAME has to be a string literal, as it is joined to the text by standing next to it.
const char* const kDefaultLibraryPlaces =
    "libdurizer.so from its own directory, or else the installed " DURIZER_SONAME;

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string discoveryLocation() {
    const std::string root = variable("DURIZER_SYSFS_ROOT");
    // An empty root counts as unset; a root of /tmp/fake gives "in /tmp/fake/class/input".
    return "in " + (root.empty() ? std::string("/sys") : root) + "/class/input";
}

const char* const kOtherDiscoverySource = "DURIZER_SYSFS_ROOT sets another sysfs root";

std::string windowNotOpenedHint() {
    const std::string display = variable("DISPLAY");
    if (display.empty()) {
        return "DISPLAY is not set, so the pointer test window has no X display to open on; run "
               "it on a desktop, or on Xvfb with DISPLAY=:N";
    }
    return "the pointer test window could not be opened on display " + display +
           " (DISPLAY); is that X server running, and may this user use it?";
}
