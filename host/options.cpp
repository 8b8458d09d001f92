#include "host/options.h"

#include <cstdlib>

#include "host/platform_texts.h"
#include "host/system.h"

namespace {

// The usage text around the platform's parts (host/platform_texts.h).
const char* const kUsageStart =
    R"(Usage: mousediag [OPTIONS] COMMAND [COMMAND...]
       mousediag [--format xml|json] state FILE
       mousediag xml FILE [--index] [--record N] [--scrambled]
                          [--query PATH [--filter F]] [--value PATH DEFAULT]
       mousediag --version | --help

Loads )";

const char* const kUsageSessionAndCommands =
    R"(, the mouse test component, the way a diagnostics host does and drives
one session with it: InitializeTCTranslator (with --lang), Initialize, SetCallback, the
commands in the order given, Uninitialize. Each reply goes to standard output as its XML
text (or as JSON with --format json); events, questions and progress go to standard error
as short lines while they arrive.

Commands:
  catalog                  the template device and the tests that apply to any mouse
  id                       the machine's pointing devices (mouse0, mouse1, ...)
  list                     the same devices as a short table: name, caption, description
                           and properties, one block per device
  run DEVICE [--test NAME] [--retries N] [--check-usb]
             [--clicks N] [--hold S] [--buttons M] [--wheel N]
                           run a test (default "pointerTest"); sends id first when DEVICE
                           has not been listed yet; --retries N (0 to 5, default 1) is the
                           number of tries after a failed one; --check-usb asks to unplug
                           USB mice first. After its two panes the pointer test can look
                           for what goes wrong with a worn mouse, each in a step of its
                           own with up to 30 seconds, the figures printed at the end:
                           --clicks N (1 to 50): N clicks of the left button in the left
                           pane, then of the right one in the right pane, at your own
                           pace; finds a switch that bounces (a second press within 25 ms
                           of a release: "double-clicks by itself") and a dead or
                           intermittent button (fewer clicks than asked)
                           --hold S (1 to 10): hold each button down S seconds until the
                           bar is full; finds a switch that drops while held (a release
                           of 12 ms or less: drags that break)
                           --buttons M: press further buttons when asked, M adding 1
                           middle, 2 back, 4 forward; finds a dead button
                           --wheel N (1 to 50): roll the wheel N steps down, then N up;
                           finds steps of the wrong sign (within 100 ms of a step the
                           other way: a worn encoder) and missing steps
  cancel DEVICE TEST       ask a running test to stop
  diagnose DEVICE          run the device's diagnoses; sends id first like run
  version                  the component's diagnostics version
  env                      the eight run-environment answers (1 yes, 0 no): dvmIsVorpel
                           (the vorpel environment, see --environment), dvmIsDiagsCD (the
                           diagnostics boot CD), dvmIsFactory (a factory line:
                           diagconfig.xml has "factory"), dvmIsBrisane (diagconfig.xml has
                           "brisane": brisane is one more setting of the suite, which the
                           component only reports; the mouse test does not depend on it),
                           dvmIsOnline (an ordinary installed system: neither vorpel nor
                           the boot CD), dvmIsSurveyOnly (diagconfig.xml asks for a
                           survey only in this environment), dvmUseHealthDriver (the
                           health driver may be used), dvmIsWinPE (a Windows
                           preinstallation system)
  send XML                 send a raw command text
  state FILE               show the devices and tests that a state file holds, as id
                           shows them, without loading the library (a command of its own)

Options:
)";

const char* const kUsageOptions =
    R"(  --lang CODE              start the translator in language CODE (dictionaries
                           DOMAIN.CODE.xml and error maps DOMAIN.err.xml of the current
                           directory, or of --data-dir)
  --data-dir DIR           run the session in DIR, where the component reads its
                           dictionaries, error maps and diagconfig.xml (and writes its
                           failure file); --lib and --state paths stay relative to the
                           directory mousediag was started in
  --component NAME         the component name of the session (default "durizer.so")
  --state FILE             keep the devices in FILE from one session to the next; a new or
                           empty FILE is created, an existing file must be a state file
  --debug                  turn the library's debug output on (standard error)
  --answer N               answer every question of a test (the numbered options shown
                           on standard error) with option N; without it, questions are
                           asked on the terminal, or answered with 0 when standard input
                           is not a terminal
  --environment NAME       where the session pretends to run: online (the default: an
                           ordinary installed system, the environment variables as they
                           are), diagscd (short for diagnostics CD: the suite started from
                           its own boot CD rather than from the installed system; defines
                           KESTRIX_CD) or vorpel (the suite's name for a second off-line
                           setting, which the component treats like the boot CD; defines
                           VORPEL), set before Initialize. The component offers its Mouse
                           Pointer Test on discovered devices only off-line, so on an
                           ordinary desktop "run" needs --environment diagscd (or vorpel);
                           online it answers "Test not found".
  --format xml|json        how replies are written: xml (the default) is the library's
                           text; json maps each element to an object with "element",
                           "attributes", "text" and "children", one reply a line
  --version                the versions of mousediag and of the library
  --help                   this text

xml FILE loads an XML file as the component does (dictionaries, error maps, diagconfig.xml)
and writes it back as text: --index lists the records of a record file, --record N loads
record N, --scrambled reads a scrambled file, --query prints each element that PATH selects
(with an optional filter), --value prints the text at PATH or DEFAULT.

)";

const char* const kUsageExitStatus =
    R"(
Exit status: 0 when no reply was an error and every run and diagnosis passed; 1 otherwise
(a reply that is or holds an error, a failed, canceled, blocked or unfinished run or
diagnosis, a library that cannot be loaded, a state that could not be saved; for state: a
file that is not a state file, such as one starting with a zero byte (an empty file is a
state without devices: 0); for xml: a parse error, whose message goes to standard error); 2
for a usage error (also: --state naming a file that is not a state file, --data-dir naming
no directory; for state: a file that cannot be read; for xml: nothing loaded, from a file
that is missing, empty or starts with a zero byte).
)";

}  // namespace

std::string hostUsage() {
    return std::string(kUsageStart) + kComponentLibraryName + kUsageSessionAndCommands +
           kLibraryOptionHelp + kUsageOptions + kDiscoveryAndWindowHelp + kUsageExitStatus;
}

namespace {

bool isNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) {
        return false;
    }
    for (size_t i = start; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
    }
    return text.size() < 10;
}

// Digits only: a count, never negative.
bool isCount(const std::string& text) {
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// Where a run's fault-check option keeps its value; null for any other argument.
std::string* faultCheckValue(HostCommand& command, const std::string& option) {
    if (option == "--clicks") {
        return &command.clicks;
    }
    if (option == "--hold") {
        return &command.hold;
    }
    if (option == "--buttons") {
        return &command.buttons;
    }
    if (option == "--wheel") {
        return &command.wheel;
    }
    return nullptr;
}

// Positional argument count of each session command.
int positionalCount(const std::string& verb) {
    if (verb == "catalog" || verb == "id" || verb == "list" || verb == "version" || verb == "env") {
        return 0;
    }
    if (verb == "run" || verb == "diagnose" || verb == "send") {
        return 1;
    }
    if (verb == "cancel") {
        return 2;
    }
    return -1;
}

}  // namespace

bool parseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error) {
    size_t i = 0;
    auto takeValue = [&](const std::string& option, std::string& value) {
        if (i + 1 >= args.size()) {
            error = option + " needs a value";
            return false;
        }
        value = args[++i];
        return true;
    };
    for (; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--lib") {
            if (!takeValue(arg, options.libraryPath)) {
                return false;
            }
        } else if (arg == "--lang") {
            if (!takeValue(arg, options.language)) {
                return false;
            }
            options.languageGiven = true;
        } else if (arg == "--component") {
            if (!takeValue(arg, options.component)) {
                return false;
            }
        } else if (arg == "--state") {
            if (!takeValue(arg, options.stateFile)) {
                return false;
            }
        } else if (arg == "--data-dir") {
            if (!takeValue(arg, options.dataDirectory)) {
                return false;
            }
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--format") {
            std::string value;
            if (!takeValue(arg, value)) {
                return false;
            }
            if (value != "xml" && value != "json") {
                error = "--format is xml or json, not \"" + value + "\"";
                return false;
            }
            options.format = value == "json" ? ReplyFormat::json : ReplyFormat::xml;
        } else if (arg == "state") {
            if (!options.commands.empty() || i + 1 >= args.size()) {
                error = "state takes one FILE and is a command of its own";
                return false;
            }
            options.stateView = true;
            options.stateViewFile = args[++i];
        } else if (arg == "--debug") {
            options.debug = true;
        } else if (arg == "--answer") {
            std::string value;
            if (!takeValue(arg, value)) {
                return false;
            }
            if (!isNumber(value)) {
                error = "--answer needs a number, not \"" + value + "\"";
                return false;
            }
            options.answer = std::atoi(value.c_str());
            options.answerGiven = true;
        } else if (arg == "--environment") {
            if (!takeValue(arg, options.environment)) {
                return false;
            }
            if (options.environment != "online" && options.environment != "diagscd" &&
                options.environment != "vorpel") {
                error = "--environment is online, diagscd or vorpel, not \"" + options.environment +
                        "\"";
                return false;
            }
        } else if (arg == "xml") {
            if (!options.commands.empty()) {
                error = "xml is a command of its own; it does not mix with session commands";
                return false;
            }
            options.xmlTool = true;
            options.xmlArguments.assign(args.begin() + static_cast<long>(i) + 1, args.end());
            return true;
        } else if (arg.rfind("--", 0) == 0) {
            error = "unknown option " + arg;
            return false;
        } else {
            const int count = positionalCount(arg);
            if (count < 0) {
                error = "unknown command \"" + arg + "\"";
                return false;
            }
            HostCommand command;
            command.verb = arg;
            for (int n = 0; n < count; ++n) {
                if (i + 1 >= args.size()) {
                    error = arg + " needs " + std::to_string(count) + " argument" +
                            (count > 1 ? "s" : "");
                    return false;
                }
                command.arguments.push_back(args[++i]);
            }
            // The run options follow their run.
            while (command.verb == "run" && i + 1 < args.size()) {
                const std::string& next = args[i + 1];
                if (next == "--test") {
                    ++i;
                    if (!takeValue(next, command.test)) {
                        return false;
                    }
                } else if (next == "--retries") {
                    ++i;
                    if (!takeValue(next, command.retries)) {
                        return false;
                    }
                    if (!isCount(command.retries)) {
                        error =
                            "--retries needs a number from 0 to 5, not \"" + command.retries + "\"";
                        return false;
                    }
                } else if (next == "--check-usb") {
                    ++i;
                    command.checkUsb = true;
                } else if (std::string* value = faultCheckValue(command, next)) {
                    ++i;
                    if (!takeValue(next, *value)) {
                        return false;
                    }
                    if (!isCount(*value)) {
                        error = next + " needs a number, not \"" + *value + "\"";
                        return false;
                    }
                } else {
                    break;
                }
            }
            options.commands.push_back(command);
        }
    }
    if (options.stateView && !options.commands.empty()) {
        error = "state takes one FILE and is a command of its own";
        return false;
    }
    if (!options.help && !options.version && !options.stateView && options.commands.empty()) {
        error = "no command given";
        return false;
    }
    return true;
}
