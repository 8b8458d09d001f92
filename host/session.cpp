#include "host/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <set>
#include <string>

#include "host/system.h"
#include "xml/xml_object.h"

namespace {

// What the event callback needs; the callback is a plain C function.
struct SessionState {
    DurizerLibrary* library = nullptr;
    const HostOptions* options = nullptr;
};
SessionState session;

std::string attribute(const XmlObject& element, const char* name) {
    return element.getAttribute(name, "");
}

void printPromptLines(const XmlObject& prompt) {
    // The question's text, without the blanks that separate it from the options.
    const std::string question =
        prompt.value.substr(0, prompt.value.find_last_not_of(" \t\r\n") + 1);
    std::cerr << "[prompt] " << question << "\n";
    int number = 0;
    for (const XmlObject* option : prompt.childrenNamed("option")) {
        std::cerr << "  " << number++ << ") " << attribute(*option, "caption") << "\n";
    }
}

int askOnTerminal(int optionCount, int fallback) {
    for (;;) {
        std::cerr << "answer [0-" << (optionCount > 0 ? optionCount - 1 : 0) << "]: " << std::flush;
        std::string line;
        if (!std::getline(std::cin, line)) {
            return fallback;
        }
        char* end = nullptr;
        const long value = std::strtol(line.c_str(), &end, 10);
        if (end != line.c_str() && *end == '\0' && value >= 0 &&
            (optionCount == 0 || value < optionCount)) {
            return static_cast<int>(value);
        }
    }
}

// The reply to a question: <answer value="N"/> in the library's heap, which takes it over.
char* answerReply(int choice) {
    const std::string text = "<answer value=\"" + std::to_string(choice) + "\"/>";
    char* reply = static_cast<char*>(session.library->alloc(text.size() + 1));
    if (reply != nullptr) {
        std::memcpy(reply, text.c_str(), text.size() + 1);
    }
    return reply;
}

char* onEvent(const char* eventText) {
    try {
        const XmlObject event{std::string(eventText != nullptr ? eventText : "")};
        if (compareNoCase(event.name, "diagEvent") == 0) {
            const std::string description = attribute(event, "description");
            std::cerr << "[event] " << attribute(event, "caption")
                      << (description.empty() ? "" : ": " + description) << "\n";
        } else if (compareNoCase(event.name, "diagUpdate") == 0) {
            std::string line = "[update] ";
            const std::string device = attribute(event, "device");
            const std::string test = attribute(event, "test");
            if (!device.empty() || !test.empty()) {
                line += device + (test.empty() ? "" : "/" + test) + " ";
            }
            line += attribute(event, "percentComplete") + "%";
            const std::string state = attribute(event, "currentState");
            if (!state.empty()) {
                line += " " + state;
            }
            const std::string caption = attribute(event, "OperationCaption");
            if (!caption.empty()) {
                line += " " + caption;
            }
            std::cerr << line << "\n";
        } else if (compareNoCase(event.name, "diagPrompt") == 0) {
            printPromptLines(event);
            const int optionCount = static_cast<int>(event.childrenNamed("option").size());
            int choice = session.options->answer;
            if (standardInputIsTerminal() && !session.options->answerGiven) {
                choice = askOnTerminal(optionCount, choice);
            } else {
                std::cerr << "answer: " << choice << "\n";
            }
            return answerReply(choice);
        } else {
            std::cerr << "[" << event.name << "] " << event.toText();
        }
    } catch (const std::exception& e) {
        std::cerr << "[event, unreadable] " << (eventText != nullptr ? eventText : "") << "\n";
    }
    return nullptr;
}

void* noDataRepository() {
    return nullptr;
}

std::string configurationText(const HostOptions& options) {
    XmlObject config;
    config.name = "configuration";
    if (!options.stateFile.empty()) {
        config.setAttribute("persistentFilename", options.stateFile);
    }
    if (options.debug) {
        config.setAttribute("debugEnabled", "1");
    }
    config.setAttribute("component", options.component);
    return config.toText();
}

XmlObject commandElement(const char* tag, const HostOptions& options) {
    XmlObject command;
    command.name = tag;
    command.setAttribute("component", options.component);
    return command;
}

class Session {
  public:
    Session(DurizerLibrary& library, const HostOptions& options)
        : library(library), options(options) {}

    int run() {
        if (options.environment == "diagscd") {
            setEnvironmentVariable("KESTRIX_CD", "1");
        } else if (options.environment == "vorpel") {
            setEnvironmentVariable("VORPEL", "1");
        }
        if (options.languageGiven) {
            library.initializeTranslator(options.language.c_str());
        }
        const std::string config = configurationText(options);
        library.initialize(config.c_str());
        if (!library.isInitialized()) {
            std::cerr << "mousediag: the component did not initialise\n";
            failed = true;
        }
        library.setCallback(&onEvent);
        library.freeLastCallbackResult();
        library.setDataRepositoryProvider(&noDataRepository);

        for (const HostCommand& command : options.commands) {
            perform(command);
        }
        library.uninitialize(config.c_str());
        return failed ? 1 : 0;
    }

  private:
    DurizerLibrary& library;
    const HostOptions& options;
    bool failed = false;
    // The devices of the last id reply, with the names of the tests each offers.
    std::map<std::string, std::set<std::string>> knownDevices;

    // Sends one command text; prints the reply when asked to and returns it parsed.
    XmlObject execute(const std::string& commandText, bool print) {
        char* buffer = library.executeCommand(commandText.c_str());
        std::string reply = buffer != nullptr ? buffer : "";
        library.freeLastCommandResult();
        if (print && !reply.empty()) {
            std::cout << reply << (reply.back() == '\n' ? "" : "\n") << std::flush;
        }
        XmlObject parsed;
        try {
            parsed = XmlObject(reply);
        } catch (const std::exception& e) {
            std::cerr << "mousediag: unreadable reply: " << e.what();
            failed = true;
            return parsed;
        }
        if (compareNoCase(parsed.name, "error") == 0) {
            failed = true;
        }
        if (compareNoCase(parsed.name, "idResult") == 0) {
            knownDevices.clear();
            for (const XmlObject* device : parsed.childrenNamed("device")) {
                std::set<std::string>& tests = knownDevices[attribute(*device, "name")];
                for (const XmlObject* test : device->childrenNamed("test")) {
                    tests.insert(attribute(*test, "name"));
                }
            }
        }
        return parsed;
    }

    void perform(const HostCommand& command) {
        const std::string& verb = command.verb;
        if (verb == "env") {
            for (const DurizerLibrary::EnvironmentQuery& entry : library.environment) {
                std::cout << entry.name << " " << entry.query() << "\n";
            }
            std::cout << std::flush;
        } else if (verb == "send") {
            execute(command.arguments[0], true);
        } else if (verb == "catalog" || verb == "id") {
            execute(commandElement(verb.c_str(), options).toText(), true);
        } else if (verb == "version") {
            execute(commandElement("getDiagVersion", options).toText(), true);
        } else if (verb == "cancel") {
            XmlObject element = commandElement("cancelTest", options);
            element.setAttribute("device", command.arguments[0]);
            element.setAttribute("test", command.arguments[1]);
            execute(element.toText(), true);
        } else if (verb == "diagnose") {
            XmlObject element = commandElement("runDiagnosis", options);
            element.setAttribute("device", command.arguments[0]);
            execute(element.toText(), true);
        } else if (verb == "run") {
            runTest(command);
        }
    }

    void runTest(const HostCommand& command) {
        const std::string& device = command.arguments[0];
        if (knownDevices.count(device) == 0) {
            std::cerr << "mousediag: sending id first to find " << device << "\n";
            execute(commandElement("id", options).toText(), false);
        }
        XmlObject element = commandElement("runTest", options);
        element.setAttribute("device", device);
        element.setAttribute("test", command.test);
        if (!command.retries.empty()) {
            element.setAttribute("retries", command.retries);
        }
        if (command.checkUsb) {
            element.setAttribute("checkUSBMouse", "1");
        }
        const XmlObject result = execute(element.toText(), true);
        if (result.getAttribute("currentState", "") != "passed") {
            failed = true;
        }
        // A failure on a listed device that offers no test at all: online, discovered devices
        // carry no test, and the library answers "Test not found".
        const auto listed = knownDevices.find(device);
        if (result.queryFirst("error", "") != nullptr && listed != knownDevices.end() &&
            listed->second.empty() && library.environmentAnswer("dvmIsOnline") == 1) {
            std::cerr << "mousediag: the test is only offered off-line; try "
                         "--environment diagscd\n";
        }
    }
};

}  // namespace

int runSession(DurizerLibrary& library, const HostOptions& options) {
    session.library = &library;
    session.options = &options;
    Session driver(library, options);
    return driver.run();
}
