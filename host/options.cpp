/*
 * Turns the command line into a HostOptions and holds the help text. CLI11 splits the words and
 * stores the plain session options directly; HostCommandLine then replays the parse order to build
 * the list of commands and to attach each run option to the run before it. Values with a
 * restricted form are checked after that, and xml and state are sorted out last, as they stand
 * apart from a session. The first problem found becomes the error text and ends the reading.
 */
#include "host/options.h"

#include <cstdlib>
#include <map>

#include "host/command_line.h"
#include "host/platform_texts.h"
#include "host/system.h"

namespace {

// The usage text around the platform's parts (host/platform_texts.h).
const char* const kUsageStart =
    R"(Usage: mousediag [OPTIONS] COMMAND [COMMAND...]
       mousediag [--format xml|json] state FILE
       mousediag xml FILE [--index] [--record N] [--scrambled]
                          [--query PATH [--filter F]] [--value PATH DEFAULT]
       mousediag -V | --version | -h | --help

Loads )";

// Continues the sentence that kUsageStart leaves open at "Loads ", right after the library's name.
// The ranges given for run's options appear again in hintRetriesOutOfRange and
// hintFaultChecksOutOfRange (host/hints.cpp), so a changed limit has to be changed there too.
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
             [--corners] [--still S] [--report-rate]
             [--check-source] [--event-log FILE]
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
                           --corners asks to move the pointer into a square in each
                           corner in turn, then straight from the bottom-left one to the
                           top-right one; finds a dead axis (over 90 % of the diagonal's
                           reports without motion along it) and jumps (over a quarter of
                           the screen's width in one report)
                           --still S (1 to 10): take the hand off the mouse for S
                           seconds; finds drift (any motion)
                           --report-rate asks to move the mouse in circles for 5
                           seconds; gives the reports per second and the nearest
                           standard rate, finds dropouts (gaps over twice the median)
                           --check-source counts only the tested device's presses and
                           motion; input from another device is shown and listed, and a
                           try in which the device sent nothing fails with that
                           --event-log FILE writes the last try's timed events to FILE
                           as CSV (t in ms from the window's opening, source, kind,
                           button, step, dx, dy, x, y)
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

// Follows the platform's --lib entry, which comes first under the "Options:" heading that ends the
// part before.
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
                           "attributes", "text" and "children", one reply a line; list
                           gives {"devices": [...]}, each device with its name, caption,
                           description, properties, interfaces, tests and errors; env
                           gives one object of the eight answers
  -V, --version            the versions of mousediag and of the library
  -h, --help               this text

An option's value is the next word or follows "=" (--format=json). Options may stand before
or after the commands; those of run follow their run. "--" ends the options: every word
after it is a command or an argument, also one that begins with "-" (run -- -odd-name).

xml FILE loads an XML file as the component does (dictionaries, error maps, diagconfig.xml)
and writes it back as text: --index lists the records of a record file, --record N loads
record N, --scrambled reads a scrambled file, --query prints each element that PATH selects
(with an optional filter), --value prints the text at PATH or DEFAULT.

)";

// The statuses are a promise to scripts: main returns 2 through usageError and 1 when the library
// cannot be loaded, so a change there needs one here.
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

// The parts are joined without separators, so each one brings its own line breaks, and their order
// here is the order on the screen.
std::string hostUsage() {
    return std::string(kUsageStart) + kComponentLibraryName + kUsageSessionAndCommands +
           kLibraryOptionHelp + kUsageOptions + kDiscoveryAndWindowHelp + kUsageExitStatus;
}

namespace {

// Accepts an optional minus and digits. The limit of nine characters, sign included, keeps the
// value within a 32-bit int, so the later std::atoi cannot overflow: 999999999 passes, 1000000000
// does not.
bool isNumber(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    size_t start = text[0] == '-' ? 1 : 0;
    // A lone "-" has no digits after the sign.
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
    // Checks the form only: "0" and "007" pass, "-1" and "" do not. Whether a count lies in an
    // option's range is not decided here.
    return !text.empty() && text.size() < 10 &&
           text.find_first_not_of("0123456789") == std::string::npos;
}

// Keeps a count in `field`; the error text when `value` is none.
std::string countInto(std::string& field, const char* option, const std::string& value) {
    // On failure `field` keeps what it had. The empty text returned at the end means success, the
    // convention that RunOption::apply follows as well.
    if (!isCount(value)) {
        return std::string(option) + " needs a number, not \"" + value + "\"";
    }
    field = value;
    return "";
}

// One option of `run`: it belongs to the run before it. `apply` keeps the value in the
// command and returns the error text when the value does not fit.
struct RunOption {
    const char* name;
    bool takesValue;
    // A plain function pointer, so the entries' lambdas must capture nothing. The conversion also
    // needs the exact return type, which is why those that return a literal spell out std::string.
    std::string (*apply)(HostCommand& command, const std::string& value);
};

// In --help's order. A new one needs its entry here, its field in HostCommand, and its words in
// --help, the manual page and the completion.
const RunOption kRunOptions[] = {
    {"--test", true,
     [](HostCommand& command, const std::string& value) -> std::string {
         // An option given twice for the same run overwrites the earlier value, so the last one
         // counts.
         command.test = value;
         return "";
     }},
    {"--retries", true,
     [](HostCommand& command, const std::string& value) -> std::string {
         // Words its own error to show the range, but tests only the form: "9" is accepted here
         // and kept as text in the command.
         if (!isCount(value)) {
             return "--retries needs a number from 0 to 5, not \"" + value + "\"";
         }
         command.retries = value;
         return "";
     }},
    {"--check-usb", false,
     [](HostCommand& command, const std::string&) -> std::string {
         command.checkUsb = true;
         return "";
     }},
    {"--clicks", true,
     [](HostCommand& command, const std::string& value) {
         return countInto(command.clicks, "--clicks", value);
     }},
    {"--hold", true,
     [](HostCommand& command, const std::string& value) {
         return countInto(command.hold, "--hold", value);
     }},
    {"--buttons", true,
     [](HostCommand& command, const std::string& value) {
         return countInto(command.buttons, "--buttons", value);
     }},
    {"--wheel", true,
     [](HostCommand& command, const std::string& value) {
         return countInto(command.wheel, "--wheel", value);
     }},
    {"--check-source", false,
     [](HostCommand& command, const std::string&) -> std::string {
         command.checkSource = true;
         return "";
     }},
    {"--corners", false,
     [](HostCommand& command, const std::string&) -> std::string {
         command.corners = true;
         return "";
     }},
    {"--still", true,
     [](HostCommand& command, const std::string& value) {
         return countInto(command.still, "--still", value);
     }},
    {"--report-rate", false,
     [](HostCommand& command, const std::string&) -> std::string {
         command.reportRate = true;
         return "";
     }},
    {"--event-log", true,
     [](HostCommand& command, const std::string& value) -> std::string {
         // An empty name is refused at once, because an empty eventLogFile is how
         // enterDataDirectory recognizes a run without a log.
         if (value.empty()) {
             return "--event-log needs a file name";
         }
         command.eventLogFile = value;
         return "";
     }},
};

// Positional argument count of each command; -1 for a word that is none.
int positionalCount(const std::string& verb) {
    // The counts tell takeWord how many of the following words belong to the command. xml is
    // absent because it is a CLI11 subcommand, and run's options are not counted, as they are no
    // positional words.
    if (verb == "catalog" || verb == "id" || verb == "list" || verb == "version" || verb == "env") {
        return 0;
    }
    if (verb == "run" || verb == "diagnose" || verb == "send" || verb == "state") {
        return 1;
    }
    if (verb == "cancel") {
        return 2;
    }
    return -1;
}

// Shared by takeWord, for state mixed with other commands, and takeCommands, for state without its
// FILE.
const char* const kStateAlone = "state takes one FILE and is a command of its own";

// The command line as CLI11 reads it: the options anywhere, the commands with their arguments
// and run options in the order given (CLI11's parse order).
class HostCommandLine {
  public:
    // Sets up the whole grammar before anything is read. Most options are bound to fields of the
    // caller's HostOptions, which CLI11 writes while parsing, so that object has to outlive this
    // one. --answer and --format go to members of this class first, as their text still has to be
    // checked.
    explicit HostCommandLine(HostOptions& options) : options(options) {
        prepareCommandLine(app);
        app.add_flag("-h,--help", options.help);
        app.add_flag("-V,--version", options.version);
        app.add_option("--lib", options.libraryPath);
        app.add_option("--lang", options.language);
        app.add_option("--component", options.component);
        app.add_option("--state", options.stateFile);
        app.add_option("--data-dir", options.dataDirectory);
        app.add_flag("--debug", options.debug);
        app.add_option("--answer", answer);
        app.add_option("--environment", options.environment);
        app.add_option("--format", format);
        for (const RunOption& option : kRunOptions) {
            // Run options are bound to no variable, since one variable could not tell which run a
            // value belongs to; takeCommands reads their results instead. Exactly one value is
            // taken, so in "run --clicks 5 mouse0" the word mouse0 is left over as the device.
            CLI::Option* added =
                option.takesValue
                    ? app.add_option(option.name)->expected(1)->allow_extra_args(false)
                    : app.add_flag(option.name);
            // Keeps the value of each occurrence, so several runs on one command line can each
            // have their own --clicks. The default policy for an option with a value refuses a
            // second occurrence.
            added->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
            // Keeps a pointer into kRunOptions, which lives as long as the program, so it stays
            // valid for the parser's life.
            runOptions[added] = &option;
        }
        // One positional option collects the commands and their arguments alike; takeWord tells
        // them apart later.
        words = app.add_option("COMMAND", wordList)
                    ->allow_extra_args()
                    ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        // `xml FILE [...]` takes every word after it, for its own options.
        xml = app.add_subcommand("xml");
        prepareCommandLine(*xml);
        // Stops CLI11 from interpreting what follows xml; those words come back from remaining()
        // and are handed to runXmlTool as they are.
        xml->prefix_command();
    }

    bool read(const std::vector<std::string>& args, std::string& error) {
        // The order matters: takeCommands and takeValues need CLI11's results, and
        // takeStateCommand relies on takeCommands having made sure that state has its FILE.
        if (!readCommandLine(app, args, "unknown option", {}, error) || !takeCommands(error) ||
            !takeValues(error)) {
            return false;
        }
        // True when the xml subcommand was given. Commands found before it, as in "id xml FILE",
        // are refused, since no session is run for xml.
        if (*xml) {
            if (!options.commands.empty()) {
                error = "xml is a command of its own; it does not mix with session commands";
                return false;
            }
            options.xmlTool = true;
            options.xmlArguments = xml->remaining();
            return true;
        }
        return takeStateCommand(error);
    }

  private:
    HostOptions& options;
    CLI::App app{"mousediag"};
    CLI::App* xml = nullptr;
    CLI::Option* words = nullptr;
    // Gives CLI11 a place for the words; takeCommands reads them from the option's results, where
    // they can be matched with the parse order.
    std::vector<std::string> wordList;
    std::map<const CLI::Option*, const RunOption*> runOptions;
    // Holds the text as typed, so that takeValues can quote it in its own error message.
    std::string answer;
    std::string format;
    // Positional arguments the last command still waits for.
    int awaited = 0;

    // Walks through the options in the order they were given, which is what ties a run option to
    // its run. Options bound to HostOptions pass through without effect.
    bool takeCommands(std::string& error) {
        std::map<const CLI::Option*, size_t> seen;
        for (const CLI::Option* option : app.parse_order()) {
            // The parse order names an option once for each occurrence, and the n-th of them goes
            // with its n-th result. In "run mouse0 --clicks 5 run mouse1 --clicks 8" the second
            // --clicks finds index 1 and so reads "8".
            const size_t index = seen[option]++;
            const std::string value = option->results().at(index);
            if (option == words) {
                if (!takeWord(value, error)) {
                    return false;
                }
            } else if (const auto run = runOptions.find(option); run != runOptions.end()) {
                if (!applyRunOption(*run->second, value, error)) {
                    return false;
                }
            }
        }
        // Words ran out before the last command had its arguments. takeWord sets a positive count
        // only together with a new command, so back() is there to be read.
        if (awaited > 0) {
            const HostCommand& last = options.commands.back();
            // The message gives the command's full count, not the number still missing: "cancel
            // mouse0" reports "cancel needs 2 arguments".
            const int count = positionalCount(last.verb);
            error = last.verb == "state" ? kStateAlone
                                         : last.verb + " needs " + std::to_string(count) +
                                               " argument" + (count > 1 ? "s" : "");
            return false;
        }
        return true;
    }

    bool takeWord(const std::string& word, std::string& error) {
        // While a command waits for arguments, the word is taken as one even if it is also a
        // command's name: "send id" sends the text "id" and does not start the id command.
        if (awaited > 0) {
            options.commands.back().arguments.push_back(word);
            --awaited;
            return true;
        }
        // Catches both orders: "id state" has a command already when state comes, and "state FILE
        // id" has state as its first command. A lone state passes, as the list is still empty
        // then.
        const bool stateMixed =
            !options.commands.empty() && (word == "state" || options.commands[0].verb == "state");
        if (stateMixed) {
            error = kStateAlone;
            return false;
        }
        // For "run" this becomes 1, the next word brings it back to 0, and the word after that
        // starts a new command. A negative count marks an unknown word and ends the reading.
        awaited = positionalCount(word);
        if (awaited < 0) {
            error = "unknown command \"" + word + "\"";
            return false;
        }
        HostCommand command;
        command.verb = word;
        options.commands.push_back(command);
        return true;
    }

    bool applyRunOption(const RunOption& option, const std::string& value, std::string& error) {
        // Only the latest command counts, so an option before any command or after "id" is
        // refused. It may stand before the device, as in "run --retries 2 mouse0", because the run
        // is already in the list by then.
        if (options.commands.empty() || options.commands.back().verb != "run") {
            error = std::string(option.name) + " goes with run: run DEVICE " + option.name +
                    (option.takesValue ? " VALUE" : "");
            return false;
        }
        // The option's own text serves as the error, and an empty one means that the value was
        // taken.
        error = option.apply(options.commands.back(), value);
        return error.empty();
    }

    bool takeValues(std::string& error) {
        // Records that the option was given at all, which the language text alone could not show
        // if it were empty.
        options.languageGiven = app.count("--lang") > 0;
        // The format is touched only when the option was given; otherwise HostOptions keeps its
        // default.
        if (app.count("--format") > 0) {
            if (format != "xml" && format != "json") {
                error = "--format is xml or json, not \"" + format + "\"";
                return false;
            }
            options.format = format == "json" ? ReplyFormat::json : ReplyFormat::xml;
        }
        // answerGiven sets an explicit "--answer 0" apart from no answer at all.
        if (app.count("--answer") > 0) {
            if (!isNumber(answer)) {
                error = "--answer needs a number, not \"" + answer + "\"";
                return false;
            }
            options.answer = std::atoi(answer.c_str());
            options.answerGiven = true;
        }
        // Checked even when --environment is absent, so the default in HostOptions has to be one
        // of these three names too. A new environment needs adding here and to the help text.
        if (options.environment != "online" && options.environment != "diagscd" &&
            options.environment != "vorpel") {
            error =
                "--environment is online, diagscd or vorpel, not \"" + options.environment + "\"";
            return false;
        }
        return true;
    }

    // `state FILE` is alone on its command line (takeWord saw to that).
    bool takeStateCommand(std::string& error) {
        // Moves the file name out of the command and empties the list, so that main sees a request
        // to show a file and no session command called state. arguments[0] exists because
        // takeCommands has refused a state without its FILE.
        if (!options.commands.empty() && options.commands[0].verb == "state") {
            options.stateView = true;
            options.stateViewFile = options.commands[0].arguments[0];
            options.commands.clear();
        } else if (!options.help && !options.version && options.commands.empty()) {
            error = "no command given";
            return false;
        }
        return true;
    }
};

}  // namespace

// The parser lives only for this call, while its results stay in `options`. When it returns false,
// `options` may be partly filled and should not be used; main stops with a usage error then.
bool parseHostOptions(const std::vector<std::string>& args, HostOptions& options,
                      std::string& error) {
    HostCommandLine commandLine(options);
    return commandLine.read(args, error);
}
