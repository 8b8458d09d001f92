/*
 * Supplies the Windows wording that the host program puts into its help and messages. The two
 * raw-string help blocks are complete lines and end with a line feed. The other texts are
 * fragments without a final full stop or line end, so whoever prints them has to finish the
 * sentence.
 */
#include "host/platform_texts.h"

const char* const kLibraryOptionHelp =
    R"(  --lib PATH               the library (default: durizer.dll beside this program, or
                           else the durizer.dll that Windows finds on its DLL search path)
)";

const char* const kDiscoveryAndWindowHelp =
    R"(Discovery asks the Windows management service (WMI, class Win32_PointingDevice);
DURIZER_WMI_ANSWER=FILE reads a saved answer instead. The pointer test window opens on the
desktop of the session that runs mousediag.exe.
)";

const char* const kDefaultLibraryPlaces =
    "durizer.dll from its own folder, or else the durizer.dll that Windows finds on its DLL "
    "search path";

std::string discoveryLocation() {
    return "in WMI's Win32_PointingDevice class";
}

const char* const kOtherDiscoverySource = "DURIZER_WMI_ANSWER=FILE reads a saved answer instead";

std::string windowNotOpenedHint() {
    return "the pointer test window could not be opened on the desktop; run mousediag.exe in a "
           "session with a desktop (not as a service)";
}
