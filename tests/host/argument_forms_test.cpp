// mousediag's command line as people type it: options before or after the commands, values
// after "=", the short names, "--" before words that begin with a dash, and what a usage error
// says.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

// Online, with the saved answer of one PS/2 mouse as the machine's devices on every platform.
const Environment kOneMouse = {{"KESTRIX_CD", ""},
                               {"VORPEL", ""},
                               {"DURIZER_WMI_ANSWER", kFixtures + "/wmi-ps2/answer.xml"},
                               {"DURIZER_SYSFS_ROOT", kFixtures + "/sysfs-ps2"}};

// Replies without the time attribute that error replies carry.
std::string withoutTimes(std::string text) {
    // The searched text is 7 characters long, so the closing quote is looked for from at + 7. With
    // ` time="12"` at position 0 that quote is at 9, and 9 + 1 - 0 erases 10 characters. The next
    // search starts at the same position because the rest has moved up.
    for (size_t at = text.find(" time=\""); at != std::string::npos;
         at = text.find(" time=\"", at)) {
        text.erase(at, text.find('"', at + 7) + 1 - at);
    }
    // The JSON form has an 8-character opening, and + 2 also takes the character after the closing
    // quote, the comma when another member follows. In `"time":"12","a"` the quote is at 10, so 12
    // characters go.
    for (size_t at = text.find("\"time\":\""); at != std::string::npos;
         at = text.find("\"time\":\"", at)) {
        text.erase(at, text.find('"', at + 8) + 2 - at);
    }
    return text;
}

// Runs both spellings in the same directory with the same environment and compares exit status and
// output, so the long form serves as the expected result and no output has to be written out here.
TEST(ArgumentForms, EachSpellingRunsWhatTheLongFormRuns) {
    struct Case {
        std::vector<std::string> typed;
        std::vector<std::string> longForm;
    };
    // The row that gives --format twice expects the last value to win. The rows with "mouse7" mix
    // options of the session with options of run, before and after the device.
    const Case cases[] = {
        {{"--format=json", "version", "env"}, {"--format", "json", "version", "env"}},
        {{"version", "--format", "json"}, {"--format", "json", "version"}},
        {{"list", "--format", "json"}, {"--format", "json", "list"}},
        {{"--environment=diagscd", "list"}, {"--environment", "diagscd", "list"}},
        {{"--format", "xml", "--format", "json", "version"}, {"--format", "json", "version"}},
        {{"-h"}, {"--help"}},
        {{"--", "version", "env"}, {"version", "env"}},
        {{"--environment", "diagscd", "run", "mouse7", "--retries=0", "--test=pointerTest"},
         {"--environment", "diagscd", "run", "mouse7", "--retries", "0", "--test", "pointerTest"}},
        {{"run", "mouse7", "--debug", "--retries", "0", "id"},
         {"--debug", "run", "mouse7", "--retries", "0", "id"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed[0] + " " + c.typed.back());
        TempDir dir;
        const HostRun typed = runHost(c.typed, dir.path(), kOneMouse);
        const HostRun longForm = runHost(c.longForm, dir.path(), kOneMouse);
        EXPECT_EQ(typed.status, longForm.status) << typed.err;
        // Two usage errors would also agree with each other. Ruling out status 2, and empty output
        // below, makes sure that the commands really ran.
        EXPECT_NE(typed.status, 2) << typed.err;
        // The runs happen one after the other, so time attributes may differ although the replies
        // are otherwise equal.
        EXPECT_EQ(withoutTimes(typed.out), withoutTimes(longForm.out));
        EXPECT_FALSE(typed.out.empty());
    }
}

TEST(ArgumentForms, ShortVersionNamesTheProgramAndTheLibrary) {
    TempDir dir;
    const HostRun shortName = runHost({"-V"}, dir.path());
    const HostRun longName = runHost({"--version"}, dir.path());
    EXPECT_EQ(shortName.status, 0) << shortName.err;
    EXPECT_EQ(shortName.out, longName.out);
    // Only the beginning is fixed here; whatever follows it is held to the long form by the
    // comparison above.
    EXPECT_EQ(shortName.out.rfind("mousediag 9.3.0", 0), 0u) << shortName.out;
}

// After "--" a word that begins with a dash is an argument: the XML text sent, the device run.
TEST(ArgumentForms, DoubleDashMakesDashWordsArguments) {
    TempDir dir;
    // Status 1 and an "Invalid Command" reply show that "--help" went to the library as the text
    // to send. Taken as an option, it would have printed the usage text, which the last check
    // excludes.
    HostRun run = runHost({"send", "--", "--help"}, dir.path(), kOneMouse);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.out.rfind("<error caption=\"Invalid Command\"", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find("Usage:"), std::string::npos);

    // The device name comes back in the testResult, which shows that the word reached run
    // unchanged instead of being refused as an unknown option.
    run = runHost({"--environment", "diagscd", "run", "--", "-odd-name"}, dir.path(), kOneMouse);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("<testResult device=\"-odd-name\""), std::string::npos) << run.out;

    // ... and so is an option's name: "--debug" after "--" is no option but an unknown command.
    run = runHost({"--", "version", "--debug"}, dir.path(), kOneMouse);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "mousediag: unknown command \"--debug\"\nTry mousediag --help.\n");
}

TEST(ArgumentForms, UsageErrorsSayWhatIsWrong) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Some rows rest on fine distinctions. In "--wheel -3" the word after the option is taken as
    // its value despite the dash, so the complaint is about the number. An empty --event-log value
    // counts as given but is refused as a file name. "--check-usb" ahead of run is an error even
    // though run follows, and the empty row stands for a call without any words.
    const Case cases[] = {
        {{"--lib"}, "--lib needs a value"},
        {{"env", "--format"}, "--format needs a value"},
        {{"--format=yaml", "id"}, "--format is xml or json, not \"yaml\""},
        {{"--bogus", "env"}, "unknown option --bogus"},
        {{"-x", "env"}, "unknown option -x"},
        {{"frobnicate"}, "unknown command \"frobnicate\""},
        {{"run"}, "run needs 1 argument"},
        {{"cancel", "mouse0"}, "cancel needs 2 arguments"},
        {{"--debug=1", "env"}, "--debug takes no value"},
        {{"run", "mouse0", "--check-usb=yes"}, "--check-usb takes no value"},
        {{"version", "--test", "x"}, "--test goes with run: run DEVICE --test VALUE"},
        {{"--check-usb", "run", "mouse0"}, "--check-usb goes with run: run DEVICE --check-usb"},
        {{"run", "mouse0", "--retries=x"}, "--retries needs a number from 0 to 5, not \"x\""},
        {{"run", "mouse0", "--wheel", "-3"}, "--wheel needs a number, not \"-3\""},
        {{"run", "mouse0", "--still", "1s"}, "--still needs a number, not \"1s\""},
        {{"run", "mouse0", "--corners=1"}, "--corners takes no value"},
        {{"run", "mouse0", "--event-log", ""}, "--event-log needs a file name"},
        {{"--report-rate", "run", "mouse0"},
         "--report-rate goes with run: run DEVICE --report-rate"},
        {{"id", "--event-log", "log.csv"},
         "--event-log goes with run: run DEVICE --event-log VALUE"},
        {{"--answer=yes", "env"}, "--answer needs a number, not \"yes\""},
        {{"state", "a.bin", "b.bin"}, "state takes one FILE and is a command of its own"},
        {{"id", "xml", "a.xml"},
         "xml is a command of its own; it does not mix with session commands"},
        {{"xml", "a.xml", "--lang", "de"}, "unknown xml option --lang"},
        {{"xml", "a.xml", "--value", "/a"}, "--value needs a path and a default"},
        {{"xml", "a.xml", "--record"}, "--record needs a record number"},
        {{}, "no command given"},
    };
    for (const Case& c : cases) {
        // The message labels the case because the argument list can be empty, as in the last row,
        // and has no first word to show.
        SCOPED_TRACE(c.message);
        TempDir dir;
        const HostRun run = runHost(c.args, dir.path(), kOneMouse);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // The whole error output is compared, so each call must report exactly one problem between
        // the program name and the hint. For {"run"} that is "mousediag: run needs 1 argument" and
        // then the line "Try mousediag --help."
        EXPECT_EQ(run.err, std::string("mousediag: ") + c.message + "\nTry mousediag --help.\n");
    }
}

}  // namespace
