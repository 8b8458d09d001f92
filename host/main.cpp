// mousediag: a small diagnostics host for the mouse test component.

#include <iostream>
#include <string>
#include <vector>

#include "host/library.h"
#include "host/options.h"
#include "host/session.h"
#include "host/system.h"
#include "host/xml_tool.h"

int main(int argc, char** argv) {
    useBinaryStandardStreams();
    const std::vector<std::string> args(argv + 1, argv + argc);
    HostOptions options;
    std::string error;
    if (!parseHostOptions(args, options, error)) {
        std::cerr << "mousediag: " << error << "\nTry mousediag --help.\n";
        return 2;
    }
    if (options.help) {
        std::cout << kHostUsage;
        return 0;
    }
    if (options.xmlTool) {
        return runXmlTool(options.xmlArguments);
    }
    DurizerLibrary library;
    const std::string path =
        options.libraryPath.empty() ? defaultLibraryPath() : options.libraryPath;
    if (!library.load(path, error)) {
        std::cerr << "mousediag: cannot use " << path << ": " << error << "\n";
        return 1;
    }
    return runSession(library, options);
}
