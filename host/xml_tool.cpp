#include "host/xml_tool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "host/options.h"
#include "xml/xml_object.h"

namespace {

struct XmlToolOptions {
    bool help = false;
    std::string file;
    bool indexed = false;
    bool scrambled = false;
    int32_t record = -1;
    bool query = false;
    std::string queryPath;
    std::string filter;
    bool value = false;
    std::string valuePath;
    std::string valueDefault;
};

bool parseRecord(const std::string& text, int32_t& record) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    record = static_cast<int32_t>(std::atol(text.c_str()));
    return true;
}

bool parseXmlToolOptions(const std::vector<std::string>& args, XmlToolOptions& options,
                         std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const size_t left = args.size() - i - 1;
        if (arg == "--help") {
            options.help = true;
        } else if (arg == "--index") {
            options.indexed = true;
        } else if (arg == "--scrambled") {
            options.scrambled = true;
        } else if (arg == "--record") {
            if (left < 1 || !parseRecord(args[i + 1], options.record)) {
                error = "--record needs a record number";
                return false;
            }
            ++i;
        } else if (arg == "--query") {
            if (left < 1) {
                error = "--query needs a path";
                return false;
            }
            options.query = true;
            options.queryPath = args[++i];
        } else if (arg == "--filter") {
            if (left < 1) {
                error = "--filter needs a filter";
                return false;
            }
            options.filter = args[++i];
        } else if (arg == "--value") {
            if (left < 2) {
                error = "--value needs a path and a default";
                return false;
            }
            options.value = true;
            options.valuePath = args[i + 1];
            options.valueDefault = args[i + 2];
            i += 2;
        } else if (arg.rfind("--", 0) == 0 && arg.size() > 2) {
            error = "unknown xml option " + arg;
            return false;
        } else if (options.file.empty()) {
            options.file = arg;
        } else {
            error = "xml takes one file";
            return false;
        }
    }
    if (options.file.empty() && !options.help) {
        error = "xml needs a file";
        return false;
    }
    if (!options.filter.empty() && !options.query) {
        error = "--filter goes with --query";
        return false;
    }
    return true;
}

}  // namespace

int runXmlTool(const std::vector<std::string>& args) {
    XmlToolOptions options;
    std::string error;
    if (!parseXmlToolOptions(args, options, error)) {
        std::cerr << "mousediag: " << error << "\nTry mousediag --help.\n";
        return 2;
    }
    if (options.help) {
        std::cout << hostUsage();
        return 0;
    }
    XmlObject document;
    bool loaded = false;
    try {
        loaded =
            document.loadFile(options.file, options.scrambled, options.indexed, options.record);
    } catch (const std::exception& e) {
        // Exactly the parser's message: it names line, position and reason.
        std::cerr << e.what() << std::flush;
        return 1;
    }
    if (!loaded) {
        std::cerr << "mousediag: nothing loaded from " << options.file
                  << " (missing, empty, starting with a zero byte, or no such record)\n";
        return 2;
    }
    std::string out;
    try {
        if (options.query) {
            for (const XmlObject* element : document.query(options.queryPath, options.filter)) {
                out += element->toText();
            }
        }
        if (options.value) {
            out += document.valueAt(options.valuePath, options.valueDefault) + "\n";
        }
    } catch (const std::exception& e) {
        // A filter is parsed as XML; a malformed one is the caller's mistake.
        std::cerr << "mousediag: unusable --query or --filter: " << e.what() << std::flush;
        return 2;
    }
    if (!options.query && !options.value) {
        out = document.toText();
    }
    std::cout << out << std::flush;
    return 0;
}
