#include "host/options.h"

#include <cstdlib>

const char* const kHostUsage =
    R"(Usage: mousediag [OPTIONS] COMMAND [COMMAND...]
       mousediag xml FILE [--index] [--record N] [--scrambled]
                          [--query PATH [--filter F]] [--value PATH DEFAULT]

Loads libdurizer.so the way a diagnostics host does and drives one session with it:
InitializeTCTranslator (with --lang), Initialize, SetCallback, the commands in the order
given, Uninitialize. Each reply goes to standard output as its XML text; events go to
standard error as short lines while they arrive.

Commands:
  catalog                  the template device and the tests that apply to any mouse
  id                       the machine's pointing devices (mouse0, mouse1, ...)
  run DEVICE [--test NAME] [--retries N] [--check-usb]
                           run a test (default "pointerTest"); sends id first when DEVICE
                           has not been listed yet; --check-usb asks to unplug USB mice first
  cancel DEVICE TEST       ask a running test to stop
  diagnose DEVICE          run the device's diagnoses
  version                  the component's diagnostics version
  env                      the eight run-environment answers (dvmIsVorpel ... dvmIsWinPE)
  send XML                 send a raw command text

Options:
  --lib PATH               the library (default: libdurizer.so beside this program)
  --lang CODE              start the translator in language CODE (dictionaries
                           DOMAIN.CODE.xml and error maps DOMAIN.err.xml of the current
                           directory)
  --component NAME         the component name of the session (default "durizer.so")
  --state FILE             keep the devices in FILE from one session to the next
  --debug                  turn the library's debug output on (standard error)
  --answer N               answer every question of a test (the numbered options shown
                           on standard error) with option N; without it, questions are
                           asked on the terminal, or answered with 0 when standard input
                           is not a terminal
  --environment NAME       online (default: the environment variables as they are),
                           diagscd (defines KESTRIX_CD) or vorpel (defines VORPEL) for the
                           session, before Initialize. The component offers its Mouse Pointer
                           Test on discovered devices only off-line, so on an ordinary
                           desktop "run" needs --environment diagscd (or vorpel); online it
                           answers "Test not found".
  --help                   this text

xml FILE loads an XML file as the component does (dictionaries, error maps, diagconfig.xml)
and writes it back as text: --index lists the records of a record file, --record N loads
record N, --scrambled reads a scrambled file, --query prints each element that PATH selects
(with an optional filter), --value prints the text at PATH or DEFAULT.

Exit status: 0 when no reply was an error element and every run passed; 1 otherwise (for xml:
a parse error, whose message goes to standard error); 2 for a usage error (for xml also: the
file could not be loaded, is empty or starts with a zero byte).
)";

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

// Positional argument count of each session command.
int positionalCount(const std::string& verb) {
    if (verb == "catalog" || verb == "id" || verb == "version" || verb == "env") {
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
                } else if (next == "--check-usb") {
                    ++i;
                    command.checkUsb = true;
                } else {
                    break;
                }
            }
            options.commands.push_back(command);
        }
    }
    if (!options.help && options.commands.empty()) {
        error = "no command given";
        return false;
    }
    return true;
}
