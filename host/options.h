#pragma once

#include <string>
#include <vector>

// One command of a session, in the order given on the command line.
struct HostCommand {
    std::string verb;  // catalog, id, list, run, cancel, diagnose, version, env, send
    std::vector<std::string> arguments;  // positional: device, test, XML text
    std::string test = "pointerTest";    // run --test
    std::string retries;                 // run --retries (digits); empty when not given
    bool checkUsb = false;               // run --check-usb
    // run --clicks, --hold, --buttons, --wheel (digits); empty when not given.
    std::string clicks;
    std::string hold;
    std::string buttons;
    std::string wheel;
    bool checkSource = false;  // run --check-source
    bool corners = false;      // run --corners
    std::string still;         // run --still (digits); empty when not given
    bool reportRate = false;   // run --report-rate
    std::string eventLogFile;  // run --event-log: where the try's events go as CSV
};

// How replies are written: as the library's XML text, or as JSON.
enum class ReplyFormat { xml, json };

struct HostOptions {
    std::string libraryPath;  // empty: beside the program
    std::string language;
    bool languageGiven = false;
    std::string component = "durizer.so";
    std::string stateFile;
    std::string dataDirectory;  // --data-dir: the session's working directory; empty: as started
    bool debug = false;
    int answer = 0;
    bool answerGiven = false;
    std::string environment = "online";
    ReplyFormat format = ReplyFormat::xml;
    bool help = false;
    bool version = false;
    std::vector<HostCommand> commands;
    // `xml FILE [...]`: the XML file tool instead of a session.
    bool xmlTool = false;
    std::vector<std::string> xmlArguments;
    // `state FILE`: shows a state file instead of running a session.
    bool stateView = false;
    std::string stateViewFile;
};

// Reads the command line; false with `error` set for a usage error.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error);

// The --help text, with this platform's library, discovery and window.
std::string hostUsage();
