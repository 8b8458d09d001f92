// What the library builds when it is loaded: the reply lists, the version banner and the class
// registrations. Only the shared library has this file; tests call the pieces themselves.

#include <string>

#include "frame/class_registrations.h"
#include "frame/result_buffers.h"
#include "runtime/version.h"

namespace {

struct LibraryLoad {
    // Identifies the build; nothing reads it.
    std::string versionBanner;

    LibraryLoad() {
        try {
            versionBanner = std::string("KestrixVersion ") + kDiagVersion;
            commandResults();
            callbackResults();
            registerLibraryClasses();
        } catch (...) {
            // Loading must not abort the host; a missing registration only fails a restore.
        }
    }
};

const LibraryLoad libraryLoad;

}  // namespace
