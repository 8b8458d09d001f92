// mousediag: a small diagnostics host for the mouse test component.

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "host/hints.h"
#include "host/library.h"
#include "host/options.h"
#include "host/session.h"
#include "host/state_file_guard.h"
#include "host/state_view.h"
#include "host/system.h"
#include "host/xml_tool.h"
#include "platform/utf8_path.h"
#include "runtime/version.h"
#include "xml/xml_object.h"

namespace {

// Exit status 2 is kept for usage errors, as the help text promises; a library that cannot be
// loaded gives 1 instead.
int usageError(const std::string& error) {
    std::cerr << "mousediag: " << error << "\nTry mousediag --help.\n";
    return 2;
}

// Prints the loader's reason and the --lib hint itself, so callers only have to return 1.
bool loadLibrary(DurizerLibrary& library, const HostOptions& options) {
    const std::string path =
        options.libraryPath.empty() ? defaultLibraryPath() : options.libraryPath;
    std::string error;
    if (!library.load(path, error)) {
        std::cerr << "mousediag: cannot use " << path << ": " << error << "\n";
        hintLibraryNotLoaded();
        return false;
    }
    return true;
}

// The program's version, then the loaded library's, as its getDiagVersion reply gives it.
int printVersions(const HostOptions& options) {
    // Flushed before the library is loaded, so the program's own version is already out when
    // loading fails and messages go to standard error.
    std::cout << "mousediag " << kDiagVersion << "\n" << std::flush;
    DurizerLibrary library;
    if (!loadLibrary(library, options)) {
        return 1;
    }
    library.initialize("<configuration/>");
    // The reply's text is copied into `version` before freeLastCommandResult is called; `reply`
    // must not be used after that.
    const char* reply = library.executeCommand("<getDiagVersion/>");
    std::string version;
    try {
        // A reply that does not parse leaves `version` empty, which prints "(no version reply)"
        // and makes the exit status 1.
        version = XmlObject::fromText(reply != nullptr ? reply : "").text();
    } catch (const std::exception&) {
    }
    library.freeLastCommandResult();
    library.uninitialize(nullptr);
    // Chosen by the same rule as in loadLibrary, so the line names the path that was loaded; the
    // two have to change together.
    const std::string path =
        options.libraryPath.empty() ? defaultLibraryPath() : options.libraryPath;
    std::cout << kComponentLibraryName << " " << (version.empty() ? "(no version reply)" : version)
              << " (" << path << ")\n";
    return version.empty() ? 1 : 0;
}

// --data-dir: the session runs in DIR, as the component reads its files from the current
// directory. The paths given for mousediag itself keep meaning what they meant where it was
// started; a library named without a directory is still left to the loader's search.
bool enterDataDirectory(HostOptions& options, std::string& error) {
    if (options.dataDirectory.empty()) {
        return true;
    }
    namespace fs = std::filesystem;
    std::error_code failure;
    // "./libdurizer.so" has a parent part and is made absolute; plain "libdurizer.so" has none and
    // stays as it is for the loader.
    if (fs::path(options.libraryPath).has_parent_path()) {
        options.libraryPath = fs::absolute(options.libraryPath, failure).string();
    }
    if (!options.stateFile.empty()) {
        options.stateFile = fs::absolute(options.stateFile, failure).string();
    }
    for (HostCommand& command : options.commands) {
        if (!command.eventLogFile.empty()) {
            command.eventLogFile = utf8Text(fs::absolute(utf8Path(command.eventLogFile), failure));
        }
    }
    // Comes after the paths above are made absolute, since fs::absolute resolves them against the
    // directory that is current at that time.
    fs::current_path(options.dataDirectory, failure);
    if (failure) {
        error = "cannot run the session in --data-dir " + options.dataDirectory + ": " +
                failure.message();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    const std::vector<std::string> args = programArguments(argc, argv);
    HostOptions options;
    std::string error;
    if (!parseHostOptions(args, options, error)) {
        return usageError(error);
    }
    // Help, version, xml and state return before enterDataDirectory, so their file names are taken
    // relative to the starting directory even when --data-dir is given.
    if (options.help) {
        std::cout << hostUsage();
        return 0;
    }
    if (options.version) {
        return printVersions(options);
    }
    if (options.xmlTool) {
        return runXmlTool(options.xmlArguments);
    }
    if (options.stateView) {
        return showStateFile(options.stateViewFile, options.format);
    }
    if (!enterDataDirectory(options, error)) {
        return usageError(error);
    }
    StateFileBefore stateBefore;
    // Runs after enterDataDirectory, which has made the path absolute, and before the library is
    // loaded, so an unsuitable state file ends with status 2 and no session begins. What it notes
    // in `stateBefore` goes on to runSession.
    if (!options.stateFile.empty() && !checkStateFile(options.stateFile, stateBefore, error)) {
        return usageError(error);
    }
    DurizerLibrary library;
    if (!loadLibrary(library, options)) {
        return 1;
    }
    return runSession(library, options, stateBefore);
}
