/*
 * Runs one session: it starts the library, sends the commands in the order given, and shuts the
 * library down again. Each command becomes XML text that goes through Session::execute, which
 * copies the reply, prints it if asked, notes failures and remembers the devices of an idResult.
 * Events reach onEvent, which writes to standard error and answers prompts. Since that callback
 * receives nothing but text, it finds the library, the options and the progress of the current run
 * in the global session. One failure is enough to make the result 1, but the remaining commands
 * are still sent.
 */
#include "host/session.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/fault_check_summary.h"
#include "host/hints.h"
#include "host/reply_format.h"
#include "host/reply_status.h"
#include "host/run_progress.h"
#include "host/state_file_guard.h"
#include "host/system.h"
#include "platform/utf8_path.h"
#include "xml/xml_object.h"

namespace {

// What the event callback needs; the callback is a plain C function.
struct SessionState {
    DurizerLibrary* library = nullptr;
    const HostOptions* options = nullptr;
    RunProgress* progress = nullptr;  // while a run started by `run` is under way
};
// Holds borrowed pointers and is shared by the whole process, so one session can run at a time.
SessionState session;

std::string attribute(const XmlObject& element, const char* name) {
    return element.getAttribute(name);
}

void printPromptLines(const XmlObject& prompt, const std::string& question) {
    // Collected in one string and written at once, so that a line from the progress thread does
    // not land among the options.
    std::string lines = "[prompt] " + question + "\n";
    int number = 0;
    for (const XmlObject* option : prompt.childrenNamed("option")) {
        lines += "  " + std::to_string(number++) + ") " + attribute(*option, "caption") + "\n";
    }
    std::cerr << lines;
}

// Asks again until the whole line is a number in range. With 3 options, 0 to 2 are accepted, while
// "3", "2x" and an empty line are not. Without options there is no upper limit. End of input gives
// the fallback, so a closed terminal does not loop forever.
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
    // The extra byte is for the closing zero. When the allocation fails, null goes back as the
    // reply.
    char* reply = static_cast<char*>(session.library->alloc(text.size() + 1));
    if (reply != nullptr) {
        std::memcpy(reply, text.c_str(), text.size() + 1);
    }
    return reply;
}

// Empty parts are left out, so a line can read "[update] mouse0/pointerTest 40% running".
void printUpdate(const XmlObject& event) {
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
    std::cerr << line + "\n";
    // Updates can say "running" many times; runStarted acts on the first and ignores the rest once
    // a try is under way.
    if (session.progress != nullptr && state == "running") {
        session.progress->runStarted();
    }
}

char* answerPrompt(const XmlObject& event) {
    // The question's text, without the blanks that separate it from the options.
    const std::string& text = event.text();
    // For text made of blanks alone the search gives npos, and npos + 1 is 0, so the question
    // becomes empty.
    const std::string question = text.substr(0, text.find_last_not_of(" \t\r\n") + 1);
    if (session.progress != nullptr) {
        // Comes before the prompt is printed, so that a new try's line stands above its question.
        // It also stops the guessing of tries until questionAnswered is called, so the two calls
        // must stay paired.
        session.progress->questionAsked(question);
    }
    printPromptLines(event, question);
    const int optionCount = static_cast<int>(event.childrenNamed("option").size());
    int choice = session.options->answer;
    // A person is asked only when standard input is a terminal and no answer was given as an
    // option. Otherwise the preset answer is used and shown, so the output still tells what was
    // chosen.
    if (standardInputIsTerminal() && !session.options->answerGiven) {
        choice = askOnTerminal(optionCount, choice);
    } else {
        std::cerr << "answer: " << choice << "\n";
    }
    if (session.progress != nullptr) {
        session.progress->questionAnswered();
    }
    return answerReply(choice);
}

char* onEvent(const char* eventText) {
    // The library calls this through a C function pointer, so exceptions such as a parse error are
    // stopped here and the raw text is shown instead. Only a prompt gets a reply; other events
    // return null.
    try {
        const XmlObject event{std::string(eventText != nullptr ? eventText : "")};
        if (event.hasTag("diagEvent")) {
            const std::string description = attribute(event, "description");
            std::cerr << "[event] " + attribute(event, "caption") +
                             (description.empty() ? "" : ": " + description) + "\n";
        } else if (event.hasTag("diagUpdate")) {
            printUpdate(event);
        } else if (event.hasTag("diagPrompt")) {
            return answerPrompt(event);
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

std::string configurationText(const HostOptions& options, bool withStateFile) {
    XmlObject config = XmlObject::named("configuration");
    // At the start the name is left out when the state file is empty; at the end it is passed
    // whenever one was given.
    if (withStateFile && !options.stateFile.empty()) {
        config.setAttribute("persistentFilename", options.stateFile);
    }
    if (options.debug) {
        config.setAttribute("debugEnabled", "1");
    }
    config.setAttribute("component", options.component);
    return config.toText();
}

XmlObject commandElement(const char* tag, const HostOptions& options) {
    XmlObject command = XmlObject::named(tag);
    command.setAttribute("component", options.component);
    return command;
}

// Keeps references to the library, the options and the state file's earlier condition, so all
// three must outlive it. Once failed is set it stays set.
class Session {
  public:
    Session(DurizerLibrary& library, const HostOptions& options, const StateFileBefore& before)
        : library(library), options(options), stateBefore(before) {}

    int run() {
        // Done before the calls to the library below, so the variable is already there when it
        // initialises. Other environment names, such as the default online, set neither.
        if (options.environment == "diagscd") {
            setEnvironmentVariable("KESTRIX_CD", "1");
        } else if (options.environment == "vorpel") {
            setEnvironmentVariable("VORPEL", "1");
        }
        if (options.languageGiven) {
            warnWithoutDictionaries(options.language);
            library.initializeTranslator(options.language.c_str());
        }
        // An empty state file holds nothing to restore: the session starts fresh and saves.
        const std::string startConfig = configurationText(options, !stateBefore.empty);
        library.initialize(startConfig.c_str());
        // The session goes on after this: the commands are still sent and uninitialize is still
        // called, but the result will be 1.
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
        // Names the state file even if it was empty at the start, so that this session can be
        // saved to it.
        const std::string stopConfig = configurationText(options, true);
        library.uninitialize(stopConfig.c_str());
        // Has to follow uninitialize, the last call that is given the file's name.
        if (!options.stateFile.empty() && !stateFileSaved(options.stateFile, stateBefore)) {
            reportStateNotSaved(options.stateFile);
            failed = true;
        }
        return failed ? 1 : 0;
    }

  private:
    DurizerLibrary& library;
    const HostOptions& options;
    const StateFileBefore& stateBefore;
    bool failed = false;
    // Tells an id that found no devices from one that was never answered; both leave the lists
    // below empty.
    bool idSent = false;
    // The devices of the last id reply, in its order, with the names of the tests each offers.
    std::vector<std::string> listedNames;
    std::map<std::string, std::set<std::string>> knownDevices;

    // With JSON chosen, a reply that could not be parsed is still printed as it came. An empty
    // reply prints nothing as text, and a newline is added only when the reply lacks one.
    void print(const std::string& reply, const XmlObject& parsed, bool readable) {
        if (options.format == ReplyFormat::json && readable) {
            std::cout << jsonOf(parsed) << "\n" << std::flush;
        } else if (!reply.empty()) {
            std::cout << reply << (reply.back() == '\n' ? "" : "\n") << std::flush;
        }
    }

    void rememberDevices(const XmlObject& idResult) {
        idSent = true;
        // A new id reply replaces the earlier one completely, so a device that has gone is no
        // longer known.
        listedNames.clear();
        knownDevices.clear();
        for (const XmlObject* device : idResult.childrenNamed("device")) {
            const std::string name = attribute(*device, "name");
            listedNames.push_back(name);
            // The lookup creates the entry, so a device without tests is known too, with an empty
            // set. hintAfterRun relies on telling that apart from an unknown device.
            std::set<std::string>& tests = knownDevices[name];
            for (const XmlObject* test : device->childrenNamed("test")) {
                tests.insert(attribute(*test, "name"));
            }
        }
    }

    // Sends one command text; prints the reply when asked to and returns it parsed.
    XmlObject execute(const std::string& commandText, bool show) {
        char* buffer = library.executeCommand(commandText.c_str());
        // Copied before the next line frees the library's buffer. A null buffer counts as an empty
        // reply.
        std::string reply = buffer != nullptr ? buffer : "";
        library.freeLastCommandResult();
        XmlObject parsed;
        bool readable = true;
        try {
            parsed = XmlObject::fromText(reply);
        } catch (const std::exception& e) {
            readable = false;
        }
        // Printed before the checks below, so the reader sees the reply even when it is
        // unreadable.
        if (show) {
            print(reply, parsed, readable);
        }
        if (!readable) {
            std::cerr << "mousediag: unreadable reply\n";
            failed = true;
            return parsed;
        }
        if (replyReportsFailure(parsed)) {
            failed = true;
        }
        // Goes by the reply and not by the verb, so an id sent as raw XML with send also updates
        // the known devices.
        if (parsed.hasTag("idResult")) {
            rememberDevices(parsed);
        }
        return parsed;
    }

    // The positional arguments are used without a check, so they must be there already: two for
    // cancel, one for send, diagnose and run. An unknown verb does nothing.
    void perform(const HostCommand& command) {
        const std::string& verb = command.verb;
        if (verb == "env") {
            printEnvironment();
        } else if (verb == "send") {
            execute(command.arguments[0], true);
        } else if (verb == "catalog" || verb == "id") {
            execute(commandElement(verb.c_str(), options).toText(), true);
        } else if (verb == "list") {
            listDevices();
        } else if (verb == "version") {
            execute(commandElement("getDiagVersion", options).toText(), true);
        } else if (verb == "cancel") {
            XmlObject element = commandElement("cancelTest", options);
            element.setAttribute("device", command.arguments[0]);
            element.setAttribute("test", command.arguments[1]);
            // Unlike diagnose and run, cancel does not send id first, so the device may be unknown
            // here merely because nobody has asked yet.
            hintAfterDeviceCommand(command.arguments[0], execute(element.toText(), true));
        } else if (verb == "diagnose") {
            identifyFirst(command.arguments[0]);
            XmlObject element = commandElement("runDiagnosis", options);
            element.setAttribute("device", command.arguments[0]);
            hintAfterDeviceCommand(command.arguments[0], execute(element.toText(), true));
        } else if (verb == "run") {
            runTest(command);
        }
    }

    void printEnvironment() {
        std::vector<std::pair<std::string, int>> answers;
        // The queries run once each, before the format matters, so both formats show the same
        // answers in the library's order.
        for (const DurizerLibrary::EnvironmentQuery& entry : library.environment) {
            answers.emplace_back(entry.name, entry.query());
        }
        if (options.format == ReplyFormat::json) {
            std::cout << environmentJson(answers) << "\n";
        } else {
            for (const auto& [name, answer] : answers) {
                std::cout << name << " " << answer << "\n";
            }
        }
        std::cout << std::flush;
    }

    void listDevices() {
        const XmlObject reply = execute(commandElement("id", options).toText(), false);
        const bool json = options.format == ReplyFormat::json;
        // Something other than a device list came back. Since execute was told not to print, the
        // reply is shown here in full.
        if (!reply.hasTag("idResult")) {
            print(reply.toText(), reply, true);
            return;
        }
        if (reply.childrenNamed("device").empty()) {
            // Standard output stays JSON with --format json; the sentence is for the reader.
            (json ? std::cerr : std::cout)
                << "No pointing devices found " << discoveryPlace() << ".\n";
        }
        // Without devices JSON still writes {"devices":[]}, so a program reading it gets a
        // complete object; the table is then empty.
        if (json) {
            std::cout << deviceListJson(reply) << "\n";
        } else {
            std::cout << deviceTable(reply);
        }
        std::cout << std::flush;
    }

    void identifyFirst(const std::string& device) {
        // Sent quietly, but through execute, so its reply fills the known devices and an error in
        // it marks the session as failed. When the device is still not found, the caller sends its
        // command anyway.
        if (knownDevices.count(device) == 0) {
            std::cerr << "mousediag: sending id first to find " << device << "\n";
            execute(commandElement("id", options).toText(), false);
        }
    }

    // After a failed reply to a command on `device`: a hint when the device is unknown.
    void hintAfterDeviceCommand(const std::string& device, const XmlObject& reply) {
        if (!replyReportsFailure(reply) || knownDevices.count(device) != 0) {
            return;
        }
        const XmlObject* error = firstError(reply);
        // Without an id reply, an unknown name proves nothing. The hint is then given only if the
        // error's text, without trailing blanks, is exactly the device name, which shows that the
        // library rejected it.
        const bool namesDevice =
            error != nullptr &&
            error->text().substr(0, error->text().find_last_not_of(" \t\r\n") + 1) == device;
        if (idSent || namesDevice) {
            hintUnknownDevice(device, listedNames, idSent);
        }
    }

    void runTest(const HostCommand& command) {
        const std::string& device = command.arguments[0];
        identifyFirst(device);
        XmlObject element = commandElement("runTest", options);
        element.setAttribute("device", device);
        element.setAttribute("test", command.test);
        if (!command.retries.empty()) {
            element.setAttribute("retries", command.retries);
        }
        if (command.checkUsb) {
            element.setAttribute("checkUSBMouse", "1");
        }
        // The pairs hold pointers, so the option texts are not copied. Options that were not given
        // add no attribute to the command.
        for (const auto& [name, value] :
             {std::pair{"clickCount", &command.clicks}, std::pair{"holdSeconds", &command.hold},
              std::pair{"checkButtons", &command.buttons}, std::pair{"wheelSteps", &command.wheel},
              std::pair{"stillSeconds", &command.still}}) {
            if (!value->empty()) {
                element.setAttribute(name, *value);
            }
        }
        // The event log's path is not sent: the command merely asks for the events, and
        // writeEventLog puts them into the file afterwards.
        for (const auto& [name, asked] : {std::pair{"checkCorners", command.corners},
                                          std::pair{"checkReportRate", command.reportRate},
                                          std::pair{"checkSource", command.checkSource},
                                          std::pair{"eventLog", !command.eventLogFile.empty()}}) {
            if (asked) {
                element.setAttribute(name, "1");
            }
        }
        XmlObject result;
        const int tries = triesOf(command.retries);
        {
            std::unique_ptr<RunProgress> progress;
            // No progress for a retries value the component will refuse or for a device that id
            // did not list, as no try is to be expected.
            if (tries > 0 && knownDevices.count(device) != 0) {
                progress =
                    std::make_unique<RunProgress>(command.test, tries, faultCheckSteps(command));
            }
            session.progress = progress.get();
            result = execute(element.toText(), true);
            // Cleared before the block ends and destroys the object, so the callback never holds a
            // dangling pointer. The destructor also joins the progress thread, which keeps its
            // lines out of the summary below.
            session.progress = nullptr;
        }
        std::cerr << faultCheckSummary(result) << std::flush;
        // Stricter than the check in execute, which lets a reply without a currentState pass: a
        // run has to say "passed".
        if (result.getAttribute("currentState") != "passed") {
            failed = true;
        }
        // Written for failed runs too, as long as the reply holds events.
        if (!command.eventLogFile.empty() && !writeEventLog(command.eventLogFile, result)) {
            failed = true;
        }
        hintAfterRun(command, result);
    }

    // The try's events as CSV in `path`; false (with the reason on standard error) when the
    // reply has none or the file cannot be written.
    static bool writeEventLog(const std::string& path, const XmlObject& result) {
        size_t count = 0;
        std::string leftOut;
        const std::string csv = eventLogCsv(result, count, leftOut);
        if (csv.empty()) {
            std::cerr << "mousediag: the reply has no event log; " << path << " is not written\n";
            return false;
        }
        // Binary mode keeps the line ends exactly as the CSV text has them; an existing file is
        // replaced.
        std::ofstream file(utf8Path(path), std::ios::binary | std::ios::trunc);
        file << csv;
        // Closed before the test, because buffered data may fail to reach the disk only at this
        // point.
        file.close();
        if (!file) {
            std::cerr << "mousediag: the event log could not be written to " << path << "\n";
            return false;
        }
        // A count of 120 and a leftOut of "5" give "120 events written to" the path, then "(5 more
        // left out)"; an empty or "0" leftOut adds nothing.
        std::cerr << "mousediag: event log: " << count << " events written to " << path
                  << (leftOut.empty() || leftOut == "0" ? "" : " (" + leftOut + " more left out)")
                  << "\n";
        return true;
    }

    void hintAfterRun(const HostCommand& command, const XmlObject& result) {
        const std::string& device = command.arguments[0];
        const XmlObject* error = firstError(result);
        // A test that simply failed, with no error element in its reply, gets no hint.
        if (error == nullptr) {
            return;
        }
        const auto listed = knownDevices.find(device);
        const std::string caption = attribute(*error, "caption");
        // At most one hint is given, the first that fits. This case must stay first, because the
        // last one reads listed->second, which is valid only for a device that was found.
        if (listed == knownDevices.end()) {
            hintUnknownDevice(device, listedNames, idSent);
        } else if (triesOf(command.retries) == 0) {
            hintRetriesOutOfRange(command.retries);
        } else if (caption == "Parameter outside acceptable range") {
            hintFaultChecksOutOfRange();
        } else if (caption == "Unable to open the pointer test window") {
            hintWindowNotOpened();
        } else if (listed->second.empty() && library.environmentAnswer("dvmIsOnline") == 1) {
            // Online, discovered devices carry no test, and the library answers "Test not
            // found".
            std::cerr << "mousediag: the test is only offered off-line; try "
                         "--environment diagscd\n";
        }
    }
};

}  // namespace

int runSession(DurizerLibrary& library, const HostOptions& options,
               const StateFileBefore& stateBefore) {
    // Filled in before the driver runs, as the callback it registers reads these pointers.
    session.library = &library;
    session.options = &options;
    Session driver(library, options, stateBefore);
    return driver.run();
}
