/*
 * Runs the xml command: parses its arguments, loads one document, optionally queries it and prints
 * the result. The parser fills one options structure, or reports the first problem it finds as a
 * text. Loading and querying run in separate try blocks, because a malformed document exits with 1
 * and an unusable query or filter with 2. Results are gathered in a string and printed at the end,
 * so a failure leaves standard output empty.
 */
#include "host/xml_tool.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "host/command_line.h"
#include "host/options.h"
#include "xml/xml_object.h"

namespace {

struct XmlToolOptions {
    bool help = false;
    std::string file;
    bool indexed = false;
    bool scrambled = false;
    // Stays -1 when --record is absent; parseRecord accepts digits only, so a user cannot enter a
    // negative number.
    int32_t record = -1;
    bool query = false;
    std::string queryPath;
    std::string filter;
    bool value = false;
    std::string valuePath;
    std::string valueDefault;
};

// Accepts one to nine decimal digits. The largest, 999999999, is below the int32_t limit of
// 2147483647, so atol and the cast cannot overflow. Signs, spaces and ten-digit texts such as
// 0000000001 are refused, and `record` then keeps its value.
bool parseRecord(const std::string& text, int32_t& record) {
    if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != text.npos) {
        return false;
    }
    record = static_cast<int32_t>(std::atol(text.c_str()));
    return true;
}

bool parseXmlToolOptions(const std::vector<std::string>& args, XmlToolOptions& options,
                         std::string& error) {
    CLI::App app{"mousediag xml"};
    prepareCommandLine(app);
    app.add_flag("-h,--help", options.help);
    app.add_flag("--index", options.indexed);
    app.add_flag("--scrambled", options.scrambled);
    std::string record;
    app.add_option("--record", record);
    CLI::Option* query = app.add_option("--query", options.queryPath);
    CLI::Option* filter = app.add_option("--filter", options.filter);
    std::vector<std::string> value;
    // Takes exactly two words, so that in "--value PATH DEFAULT FILE" the third one is left for
    // FILE.
    CLI::Option* valueOption =
        app.add_option("--value", value)->expected(2)->allow_extra_args(false);
    std::vector<std::string> files;
    // Collects every file name, so that a second one gets this tool's own message below.
    app.add_option("FILE", files)
        ->allow_extra_args()
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    const MissingValueTexts missingValue = {
        {"--record", "--record needs a record number"},
        {"--query", "--query needs a path"},
        {"--filter", "--filter needs a filter"},
        {"--value", "--value needs a path and a default"},
    };
    if (!readCommandLine(app, args, "unknown xml option", missingValue, error)) {
        return false;
    }
    if (app.count("--record") > 0 && !parseRecord(record, options.record)) {
        error = "--record needs a record number";
        return false;
    }
    // Presence is judged by count, not by the text, so an empty path given to --query still counts
    // as a query.
    options.query = query->count() > 0;
    options.value = valueOption->count() > 0;
    if (options.value) {
        if (value.size() != 2) {
            error = missingValue.at("--value");
            return false;
        }
        options.valuePath = value[0];
        options.valueDefault = value[1];
    }
    if (files.size() > 1) {
        error = "xml takes one file";
        return false;
    }
    // Help is the one request that works without a file.
    if (files.empty() && !options.help) {
        error = "xml needs a file";
        return false;
    }
    options.file = files.empty() ? "" : files[0];
    if (filter->count() > 0 && !options.query) {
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
        // A parse error arrives as an exception, while false means that there was nothing to
        // parse; the two end in different exit statuses.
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
        // Not an alternative to --query: with both options the matching elements come first and
        // the value follows on its own line.
        if (options.value) {
            out += document.valueAt(options.valuePath, options.valueDefault) + "\n";
        }
    } catch (const std::exception& e) {
        // A filter is parsed as XML; a malformed one is the caller's mistake.
        std::cerr << "mousediag: unusable --query or --filter: " << e.what() << std::flush;
        return 2;
    }
    // Prints the whole document only when neither option was given; a query without matches prints
    // nothing.
    if (!options.query && !options.value) {
        out = document.toText();
    }
    std::cout << out << std::flush;
    return 0;
}
