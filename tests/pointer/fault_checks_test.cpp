// The fault checks as a run of the pointer test gives them: the attributes that ask for them,
// the parameters that describe them, the output lines, the faultChecks element and the
// failure of a try, with the window scripted.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "../model/model_fixtures.h"
#include "mouse/fault_check_plan.h"
#include "mouse/pointer_check.h"
#include "mouse/pointer_window.h"
#include "pointer/staged_backend.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/xml_object.h"

namespace {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Flattens the attributes into name and value pairs in the order the element holds them, so one
// EXPECT_EQ on the result checks names, values, order and the absence of extra attributes
// together.
Attributes attributesOf(const XmlObject& element) {
    Attributes attributes;
    for (const XmlAttribute& attribute : element.attributes) {
        attributes.emplace_back(attribute.name, attribute.value);
    }
    return attributes;
}

// Only direct children are named, in their order. The tests compare this list before they index
// into children, so a missing or moved element stops the test with a readable difference.
std::vector<std::string> childNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject& child : element.children) {
        names.push_back(child.name);
    }
    return names;
}

// One attribute set alone on a command, and the number the plan must then hold for it.
struct PlanRow {
    const char* attribute;
    const char* value;
    int expected;  // -1: out of range
};

TEST(FaultCheckPlan, ValuesAreDecimalNumbersWithinTheirRange) {
    // The rows sit on both sides of each limit, as with 50 and 51 for clickCount. An empty value
    // reads as 0, and leading zeros are decimal: "01" is 1, while "051" is 51 and therefore out of
    // range. Blanks, signs, hex prefixes and fractions are refused. The twenty-digit value is
    // larger than a 64-bit integer can hold, so it must be refused too and not wrap round to some
    // small number.
    const PlanRow rows[] = {
        {"clickCount", "", 0},
        {"clickCount", "0", 0},
        {"clickCount", "00", 0},
        {"clickCount", "1", 1},
        {"clickCount", "50", 50},
        {"clickCount", "051", -1},
        {"clickCount", "51", -1},
        {"clickCount", "-1", -1},
        {"clickCount", " 5", -1},
        {"clickCount", "5 ", -1},
        {"clickCount", "0x", -1},
        {"clickCount", "5.0", -1},
        {"holdSeconds", "10", 10},
        {"holdSeconds", "11", -1},
        {"holdSeconds", "0x", -1},
        {"checkButtons", "7", 7},
        {"checkButtons", "8", -1},
        {"wheelSteps", "50", 50},
        {"wheelSteps", "99999999999999999999", -1},
        {"checkCorners", "1", 1},
        {"checkCorners", "2", -1},
        {"checkCorners", "true", -1},
        {"stillSeconds", "10", 10},
        {"stillSeconds", "11", -1},
        {"checkReportRate", "0", 0},
        {"checkReportRate", "1", 1},
        {"checkSource", "1", 1},
        {"checkSource", "yes", -1},
        {"eventLog", "1", 1},
        {"eventLog", "", 0},
        {"eventLog", "01", 1},
    };
    // Pointers to members let one loop check a different field for each row. The attribute and
    // field names agree except for checkButtons, which fills buttonMask. A new row needs its
    // attribute in this map, because at() throws for an unknown key.
    const std::map<std::string, int FaultCheckPlan::*> fields = {
        {"clickCount", &FaultCheckPlan::clickCount},
        {"holdSeconds", &FaultCheckPlan::holdSeconds},
        {"checkButtons", &FaultCheckPlan::buttonMask},
        {"wheelSteps", &FaultCheckPlan::wheelSteps},
        {"checkCorners", &FaultCheckPlan::checkCorners},
        {"stillSeconds", &FaultCheckPlan::stillSeconds},
        {"checkReportRate", &FaultCheckPlan::checkReportRate},
        {"checkSource", &FaultCheckPlan::checkSource},
        {"eventLog", &FaultCheckPlan::eventLog}};
    for (const PlanRow& row : rows) {
        XmlObject command;
        command.name = "runTest";
        command.setAttribute(row.attribute, row.value);
        // A row passes in one of two ways: the value is read and equals the expected number, or
        // the reader throws and the row expects -1. An unexpected throw fails at the comparison in
        // the handler, which still lets the remaining rows run.
        try {
            const FaultCheckPlan plan = readFaultCheckPlan(command);
            const int read = plan.*fields.at(row.attribute);
            EXPECT_EQ(read, row.expected) << row.attribute << "=" << row.value;
            // Each command carries a single attribute, so the plan as a whole asks for something
            // exactly when that one value is above 0. An explicit "0", "00" or "" must count the
            // same as leaving the attribute away.
            EXPECT_EQ(plan.any(), row.expected > 0) << row.attribute << "=" << row.value;
        } catch (const FrontendError& error) {
            EXPECT_EQ(row.expected, -1) << row.attribute << "=" << row.value;
            EXPECT_EQ(error.caption, "Parameter outside acceptable range");
        }
    }
}

TEST(FaultCheckPlan, DescriptionListsTheChecksOnlyWhenTheConfigurationSaysSo) {
    // The captions and descriptions are compared in English below, so a language left over from an
    // earlier test has to go first.
    resetTranslatorForTesting();
    PointerTest test(nullptr);
    // Without the setting the description holds two parameters; with it there are eleven, the
    // further nine being the ones for the checks.
    EXPECT_EQ(XmlObject(test.describe()).children.size(), 2u);
    setFaultChecksListed(true);
    const XmlObject listed(test.describe());
    // The setting outlives this test, so it goes back to off as soon as the description is taken.
    // The ASSERT below leaves the test when it fails, and a reset placed after it would then be
    // skipped.
    setFaultChecksListed(false);
    ASSERT_EQ(listed.children.size(), 11u);
    EXPECT_EQ(listed.children[1].getAttribute("name", ""), "checkUSBMouse");
    EXPECT_EQ(attributesOf(listed.children[2]),
              (Attributes{{"name", "clickCount"},
                          {"caption", "Clicks per Button"},
                          {"description",
                           "Clicks of the left and then the right button after the panes, each "
                           "measured for bounces and missed clicks (0: off)"},
                          {"type", "int"},
                          {"min", "0"},
                          {"max", "50"},
                          {"defaultValue", "0"}}));
    // The remaining eight parameters are reduced to one short string each. An attribute that is
    // absent reads as "", so a switch, which has no limits, shows up as "checkCorners bool -", and
    // a min or max wrongly given to it would be seen.
    std::vector<std::string> ranges;
    for (size_t i = 3; i < 11; ++i) {
        ranges.push_back(listed.children[i].getAttribute("name", "") + " " +
                         listed.children[i].getAttribute("type", "") + " " +
                         listed.children[i].getAttribute("min", "") + "-" +
                         listed.children[i].getAttribute("max", ""));
    }
    EXPECT_EQ(ranges, (std::vector<std::string>{"holdSeconds int 0-10", "checkButtons int 0-7",
                                                "wheelSteps int 0-50", "checkCorners bool -",
                                                "stillSeconds int 0-10", "checkReportRate bool -",
                                                "checkSource bool -", "eventLog bool -"}));
    // A switch is described as checkUSBMouse is.
    EXPECT_EQ(attributesOf(listed.children[9]),
              (Attributes{{"name", "checkSource"},
                          {"caption", "Check Source"},
                          {"description",
                           "Only the device under test counts; input from other devices is "
                           "reported and ignored"},
                          {"type", "bool"},
                          {"defaultValue", "0"}}));
}

// One scripted window per try, the last one again for any further try.
class ScriptedTries : public PointerWindowBackend {
  public:
    // Each test of the fixture fills this before its first run, since run() indexes with size() -
    // 1 and needs at least one entry.
    std::vector<StagedBackend> tries;
    // Counts the windows opened over the whole test, across several runs, and also picks the next
    // script.
    int opened = 0;

    bool run(const PointerWindowSetup& setup, PointerWindowClient& client,
             std::string& failure) override {
        // The index stops at the last entry: with two scripts the first window takes 0, the second
        // 1 and a third 1 again. The reference matters, because the backend is used in place and
        // not as a copy.
        StagedBackend& backend = tries[std::min<size_t>(opened, tries.size() - 1)];
        // Counted before the script runs, so a window whose run reports a failure is counted as
        // well.
        ++opened;
        return backend.run(setup, client, failure);
    }
};

// Clean clicks of both buttons, `count` each, after the panes.
StagedBackend cleanClicks(int count) {
    // clicksOf presses every 200 ms and releases 60 ms after each press. For a count of 2 the left
    // button is pressed at 1100 and 1300 and the right one at 3100 and 3300, with the last release
    // at 3360. The tick at 3000 lies between the two buttons. Up to 10 clicks fit before it, the
    // tenth being released at 2960; an eleventh would be pressed at 3100 and the times of the
    // script would no longer rise.
    StagedBackend backend;
    backend.script = {tickAt(1000)};
    append(backend.script, clicksOf(kPointerButtonLeft, kLeftPane, 1100, count));
    backend.script.push_back(tickAt(3000));
    append(backend.script, clicksOf(kPointerButtonRight, kRightPane, 3100, count));
    return backend;
}

// Runs a complete pointer test against scripted windows. gtest builds a new fixture for each test,
// so scripts, the window count and the device never carry over from one test to the next.
class FaultChecksRun : public ::testing::Test {
  protected:
    void SetUp() override {
        resetTranslatorForTesting();
        // This description opens the error text, as in "PS/2 Mouse, 1 of 2 clicks ...".
        device.description = "PS/2 Mouse";
        pointer_window_testing::setBackend(&window);
    }
    // The backend is registered as a plain pointer to a member of this fixture. It has to be
    // withdrawn here, before the fixture is destroyed, or the next window opened would use a dead
    // object.
    void TearDown() override { pointer_window_testing::setBackend(nullptr); }

    // Builds the runTest command from the pairs and hands back the result as an element. It may be
    // called several times in one test; the same PointerTest and the same window count then go on.
    XmlObject run(const Attributes& attributes) {
        XmlObject command;
        command.name = "runTest";
        for (const auto& [name, value] : attributes) {
            command.setAttribute(name, value);
        }
        return XmlObject(test.performRun(command));
    }

    // The device is declared before the test that takes its address, so it is built first and
    // destroyed last.
    FixtureDevice device{"mouse0"};
    PointerTest test{&device};
    ScriptedTries window;
};

TEST_F(FaultChecksRun, PassedRunReportsEveryCheckAfterTheOutput) {
    // The presses of each button are 200 ms apart, which is where the fastest repeat of 200 ms in
    // the output and in the element comes from.
    window.tries = {cleanClicks(2)};
    const XmlObject result = run({{"retries", "0"}, {"clickCount", "2"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "passed") << result.toText();
    // A passed run has no error element, and there is one clicks element per button, left before
    // right.
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks"}));
    EXPECT_EQ(result.children[0].value,
              "left: 2 of 2 clicks, 0 bounced, fastest repeat 200 ms\n"
              "right: 2 of 2 clicks, 0 bounced, fastest repeat 200 ms\n");
    const XmlObject& checks = result.children[1];
    ASSERT_EQ(checks.children.size(), 2u);
    EXPECT_EQ(attributesOf(checks.children[0]), (Attributes{{"name", "clicks"},
                                                            {"button", "left"},
                                                            {"result", "passed"},
                                                            {"asked", "2"},
                                                            {"received", "2"},
                                                            {"bounced", "0"},
                                                            {"fastestRepeatMs", "200"}}));
    EXPECT_EQ(checks.children[1].getAttribute("button", ""), "right");
}

TEST_F(FaultChecksRun, FailingStageFailsTheTryWithItsOwnErrorAfterTheChecks) {
    // The last right release of the clean script is at 3360, so the press at 3363 gives the gap of
    // 3 ms in the message. Only the second of the two clicks is followed by such a press, hence "1
    // of 2".
    StagedBackend bounced = cleanClicks(2);
    // The right button's second click bounces 3 ms after its release.
    bounced.script.push_back(
        buttonReport(PointerInputKind::press, 3363, kPointerButtonRight, kRightPane));
    bounced.script.push_back(
        buttonReport(PointerInputKind::release, 3380, kPointerButtonRight, kRightPane));
    window.tries = {bounced};
    // The script has no wheel report, so asking for a wheel step makes a second stage fail besides
    // the right button's clicks. That is what puts the order of the errors to the test.
    const XmlObject result = run({{"retries", "0"}, {"clickCount", "2"}, {"wheelSteps", "1"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks", "error"}));
    // The wheel never turned, but the first failing stage is the one reported.
    const XmlObject& error = result.children[2];
    EXPECT_EQ(error.getAttribute("caption", ""), "right button bounced");
    // The number of the CPU depends on the machine and the moment, so it is replaced before the
    // text is compared in full.
    EXPECT_EQ(std::regex_replace(error.value.str(), std::regex("CPU \\d+"), "CPU N"),
              "PS/2 Mouse, 1 of 2 clicks were followed by a second press 3 ms after release, "
              "errorCode=72004, Ran on CPU N");
    // The two clicks elements come first, so the wheel is at index 2. Its failure still appears
    // here and in the output, although the error element speaks of the button alone.
    EXPECT_EQ(result.children[1].children[2].getAttribute("result", ""), "failed");
    EXPECT_EQ(result.children[1].children[2].getAttribute("name", ""), "wheel");
    EXPECT_NE(result.children[0].value.find("wheel: 0 of 1 steps down, 0 of 1 up, 0 reversed\n"),
              std::string::npos)
        << result.children[0].value;
}

TEST_F(FaultChecksRun, PanesThatDidNotPassComeFirstAndNoStageRuns) {
    // With the panes not passed and an empty script, the hold stage never gets its turn.
    StagedBackend panesOnly;
    panesOnly.passPanes = false;
    window.tries = {panesOnly};
    const XmlObject result = run({{"retries", "0"}, {"holdSeconds", "3"}});
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks", "error"}));
    // The code is the one of the pane failure, not one of the hold stage, even though the hold is
    // reported as failed too.
    EXPECT_NE(result.children[2].value.find("left button failure, errorCode=72001"),
              std::string::npos);
    EXPECT_EQ(result.children[0].value, "left: hold not run\nright: hold not run\n");
    // A stage that did not run still gets its element: the seconds asked for, zero counts, and an
    // empty shortest release because there was none to measure.
    EXPECT_EQ(attributesOf(result.children[1].children[0]),
              (Attributes{{"name", "hold"},
                          {"button", "left"},
                          {"result", "failed"},
                          {"seconds", "3"},
                          {"releases", "0"},
                          {"spuriousReleases", "0"},
                          {"shortestReleaseMs", ""}}));
}

// Retries work as before: the result carries the last try's checks only.
TEST_F(FaultChecksRun, RetriedRunReportsTheLastTry) {
    // The first try has no click at all, only a tick and the Escape key, so it cannot meet a
    // clickCount of 1 and the one retry is used.
    StagedBackend missed;
    missed.script = {tickAt(1000), escapeKey()};
    window.tries = {missed, cleanClicks(1)};
    const XmlObject result = run({{"retries", "1"}, {"clickCount", "1"}});
    EXPECT_EQ(window.opened, 2);
    EXPECT_EQ(result.getAttribute("currentState", ""), "passed") << result.toText();
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks"}));
    // Two elements are the left and right clicks of the second try. If the checks of both tries
    // were gathered there would be four.
    EXPECT_EQ(result.children[1].children.size(), 2u);
    // A single click has no press before it to measure from, so the part about the fastest repeat
    // is missing from these lines.
    EXPECT_EQ(result.children[0].value,
              "left: 1 of 1 clicks, 0 bounced\nright: 1 of 1 clicks, 0 bounced\n");
}

TEST_F(FaultChecksRun, ValueOutOfRangeFailsBeforeAnyWindow) {
    // This script would pass the checks if a window were opened, so a failure below can only come
    // from the values.
    window.tries = {cleanClicks(2)};
    // The three cases are one above the limit, a value that is not decimal, and a mask above 7
    // together with retries, which must not open a window either.
    for (const Attributes& attributes :
         {Attributes{{"clickCount", "51"}}, Attributes{{"holdSeconds", "0x"}},
          Attributes{{"checkButtons", "9"}, {"retries", "3"}}}) {
        const XmlObject result = run(attributes);
        EXPECT_EQ(result.getAttribute("currentState", ""), "failed");
        // The output element is there even so, but faultChecks is not, since no check was started.
        ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "error"}));
        EXPECT_EQ(result.children[1].getAttribute("caption", ""),
                  "Parameter outside acceptable range");
    }
    // The count covers the three runs together.
    EXPECT_EQ(window.opened, 0);
}

TEST_F(FaultChecksRun, WithoutTheAttributesNothingIsAdded) {
    // The window delivers clicks nobody asked to have measured, so the test also shows that they
    // leave no trace in the result.
    window.tries = {cleanClicks(2)};
    // The second set spells zero in three ways, "0", "" and "00". It must give the same result as
    // no attributes at all: a single output element with an empty value.
    for (const Attributes& attributes :
         {Attributes{},
          Attributes{{"clickCount", "0"}, {"holdSeconds", ""}, {"wheelSteps", "00"}}}) {
        const XmlObject result = run(attributes);
        EXPECT_EQ(result.getAttribute("currentState", ""), "passed");
        ASSERT_EQ(childNames(result), (std::vector<std::string>{"output"}));
        EXPECT_EQ(result.children[0].value, "");
    }
}

// With the source checked, presses of another device count nothing: a try in which the device
// under test sent nothing fails with that, in place of the button failure. The device of this
// test is no discovered one, so no device is it.
TEST_F(FaultChecksRun, SourceCheckFailsATryWithoutInputOfTheDevice) {
    StagedBackend foreignOnly;  // the window's presses pass the panes without the check
    // Gives source 10 the name that the ignored line, the other element and the error text must
    // show.
    foreignOnly.sourceNames = {{10, {"foreign XTEST pointer", ""}}};
    // One press in each pane with the button that belongs to it, both marked as coming from source
    // 10. These are the "2 presses" reported below.
    for (int pane : {kLeftPane, kRightPane}) {
        foreignOnly.script.push_back(
            buttonReport(PointerInputKind::press, 1000,
                         pane == kLeftPane ? kPointerButtonLeft : kPointerButtonRight, pane));
        foreignOnly.script.back().input.source = 10;
    }
    window.tries = {foreignOnly};
    // The same window first runs without the check and passes, which ties the later failure to
    // checkSource alone. One script serves both runs, as the last entry is used again.
    EXPECT_EQ(run({{"retries", "0"}}).getAttribute("currentState", ""), "passed");

    const XmlObject result = run({{"retries", "0"}, {"checkSource", "1"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks", "error"}));
    EXPECT_EQ(result.children[0].value,
              "source: the device under test sent no input\n"
              "ignored: foreign XTEST pointer, 2 presses, 0 motion reports\n");
    // Guards the access to the first child, which would be undefined on an empty list.
    ASSERT_FALSE(result.children[1].children.empty());
    const XmlObject& check = result.children[1].children[0];
    EXPECT_EQ(attributesOf(check), (Attributes{{"name", "source"},
                                               {"result", "failed"},
                                               {"device", ""},
                                               {"presses", "0"},
                                               {"motionReports", "0"}}));
    // Each foreign source is listed as a child of the source element, with its own counts, while
    // the counts of the element itself are those of the device under test.
    ASSERT_EQ(check.children.size(), 1u);
    EXPECT_EQ(check.children[0].name, "other");
    EXPECT_EQ(
        attributesOf(check.children[0]),
        (Attributes{{"name", "foreign XTEST pointer"}, {"presses", "2"}, {"motionReports", "0"}}));
    const XmlObject& error = result.children[2];
    EXPECT_EQ(error.getAttribute("caption", ""), "no input from the device under test");
    EXPECT_NE(error.value.find("the device under test sent no input; input came from: foreign "
                               "XTEST pointer, errorCode=72017"),
              std::string::npos)
        << error.value;
}

// The event log alone: the faultChecks element carries the last try's reports and nothing
// else is added.
TEST_F(FaultChecksRun, EventLogCarriesTheLastTrysReports) {
    // Times in the log count from the opening of the window: opened at 900 and pressed at 1100
    // gives t="200". The script has three entries but the log two, because the tick is not a
    // report of the mouse.
    StagedBackend first;
    first.openedAt = 900;
    first.script = {buttonReport(PointerInputKind::press, 1100, kPointerButtonLeft, kLeftPane),
                    buttonReport(PointerInputKind::release, 1160, kPointerButtonLeft, kLeftPane),
                    tickAt(1200)};
    window.tries = {first};
    const XmlObject result = run({{"retries", "0"}, {"eventLog", "1"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "passed") << result.toText();
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks"}));
    // The log adds no line of text, unlike the measuring checks.
    EXPECT_EQ(result.children[0].value, "");
    const XmlObject& checks = result.children[1];
    ASSERT_EQ(childNames(checks), (std::vector<std::string>{"eventLog"}));
    const XmlObject& log = checks.children[0];
    EXPECT_EQ(log.getAttribute("leftOut"), "0");
    ASSERT_EQ(log.children.size(), 2u);
    EXPECT_EQ(attributesOf(log.children[0]),
              (Attributes{{"t", "200"}, {"source", ""}, {"kind", "press"}, {"button", "1"}}));
    EXPECT_EQ(log.children[1].getAttribute("kind"), "release");
}

// Starts the translator in German with the example dictionary and error map, and expects each
// of the texts translated.
template <size_t N>
void expectGermanTexts(const char* const (&texts)[N]) {
    // The texts are loaded with the examples directory as the working directory. That directory
    // belongs to the whole process, so it is restored before anything is checked. The translator
    // stays in German, because the callers go on with a run in that language and reset it
    // themselves.
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::string(DURIZER_SOURCE_DIR) + "/examples");
    startTranslator("de");
    loadTexts("durizer");
    std::filesystem::current_path(previous);
    for (const char* text : texts) {
        // A text that comes back unchanged counts as untranslated, so a text whose German wording
        // equals the English one cannot be listed.
        EXPECT_NE(translate(text), text) << text;
    }
}

// The example German dictionary has every text of the checks; a run in German shows them, and
// the example error map gives the failure its code and advice.
TEST_F(FaultChecksRun, TextsAreTranslated) {
    // The entries are whole format strings, placeholders included, and must match the dictionary
    // keys to the letter. Those starting with a comma are appended to a line: "%s: %d of %d
    // clicks, %d bounced" and ", fastest repeat %d ms" together give "left: 2 of 2 clicks, 0
    // bounced, fastest repeat 200 ms". The codes are printed with %x, so 72004 and its like are
    // hexadecimal digits.
    const char* const texts[] = {
        "left",
        "right",
        "middle",
        "back",
        "forward",
        "%s and %s",
        "Click the left button %d times in the left pane, at your own pace",
        "Click the right button %d times in the right pane, at your own pace",
        "Hold the left button down in the left pane until the bar is full",
        "Hold the right button down in the right pane until the bar is full",
        "Hold Left Button",
        "Hold Right Button",
        "%d of %d s",
        "Press the middle button",
        "Press the back button (on the side)",
        "Press the forward button (on the side)",
        "Roll the wheel %d steps down",
        "Roll the wheel %d steps up",
        "%d of %d steps down",
        "%d of %d steps up",
        "%s: clicks not run",
        "%s: %d of %d clicks, %d bounced",
        ", second press %s after release",
        ", fastest repeat %d ms",
        ", %d under 80 ms",
        "%s: hold not run",
        "%s: held %d of %d s, %d releases, %d spurious",
        ", shortest release %d ms",
        "%s: not run",
        "%s: pressed",
        "%s: not pressed",
        "wheel: not run",
        "wheel: %d of %d steps down, %d of %d up, %d reversed",
        "%d of %d clicks were followed by a second press %s after release, errorCode=%x",
        "received %d of %d clicks, errorCode=%x",
        "%d releases while held were followed by a press within 12 ms (%s), errorCode=%x",
        "held %d of %d s, errorCode=%x",
        "no press received, errorCode=%x",
        "%d steps went the other way within 100 ms of the step before (%s), errorCode=%x",
        "received %d of %d steps down and %d of %d up, errorCode=%x",
        "left button bounced",
        "right button bounced",
        "left button missed clicks",
        "right button missed clicks",
        "left button released by itself",
        "right button released by itself",
        "left button hold not completed",
        "right button hold not completed",
        "middle button not pressed",
        "back button not pressed",
        "forward button not pressed",
        "wheel reversed",
        "wheel steps missing",
        "Clicks per Button",
        "Hold Seconds",
        "Further Buttons",
        "Wheel Steps",
        "Clicks of the left and then the right button after the panes, each measured for "
        "bounces and missed clicks (0: off)",
        "Seconds the left and then the right button are held down, measured for releases by "
        "themselves (0: off)",
        "Further buttons to press, added up: 1 middle, 2 back, 4 forward (0: off)",
        "Steps the wheel is rolled down and then up, measured for reversed and missing steps "
        "(0: off)",
    };
    expectGermanTexts(texts);
    // With one click per button the right one is released at 3160, and the press at 3163 follows
    // after 3 ms. It is counted as a bounce and not as a second click, so the line reads 1 of 1
    // clicks with 1 bounced.
    StagedBackend bounced = cleanClicks(1);
    bounced.script.push_back(
        buttonReport(PointerInputKind::press, 3163, kPointerButtonRight, kRightPane));
    window.tries = {bounced};
    // Set only in the two tests that expect the errorCode attribute and the repairAction of the
    // error map.
    device.deviceClass = "mouseDevice";
    const XmlObject result = run({{"retries", "0"}, {"clickCount", "1"}});
    EXPECT_EQ(result.children[0].value,
              "links: 1 von 1 Klicks, 0 geprellt\nrechts: 1 von 1 Klicks, 1 geprellt, zweiter "
              "Druck 3 ms nach dem Loslassen\n");
    const XmlObject& error = result.children.back();
    EXPECT_EQ(error.getAttribute("caption", ""), "rechte Taste prellt");
    EXPECT_EQ(error.getAttribute("errorCode", ""), "72004");
    EXPECT_NE(error.value.find("auf 1 von 1 Klicks folgte ein zweiter Druck 3 ms nach dem "
                               "Loslassen, errorCode=72004"),
              std::string::npos)
        << error.value;
    ASSERT_EQ(error.childrenNamed("repairAction").size(), 1u) << error.toText();
    // Puts the language back for tests outside this fixture, which may compare English texts
    // without a reset of their own.
    resetTranslatorForTesting();
}

// The same for the tracking stages and the source check: their texts in German, and a try
// without input of the device under test failing with its German caption, code and advice.
TEST_F(FaultChecksRun, TrackingAndSourceTextsAreTranslated) {
    // As in the first list, the entries are keys and not finished lines. Fillers such as "no other
    // device" are keys of their own, because they are put into other texts in place of %s.
    const char* const texts[] = {
        "Move the pointer into each square in turn: top left, top right, bottom right, bottom left",
        "Now move the pointer in one straight line from the bottom left square to the top right "
        "one",
        "%d of %d targets",
        "corners: not run",
        "corners: %d of %d targets reached",
        ", largest jump %d px",
        ", %s axis dead in %d of %d reports of the diagonal",
        "the %s axis did not move in %d of %d reports of the diagonal, errorCode=%x",
        "one report moved the pointer %d px, more than a quarter of the screen width, errorCode=%x",
        "reached %d of %d targets, errorCode=%x",
        "Take your hand off the mouse and leave it still for %d seconds",
        "still: not run",
        "still: %d motion reports, %d counts in %d of %d s",
        "%d motion reports with %d counts while the mouse was left alone, errorCode=%x",
        "left alone %d of %d s, errorCode=%x",
        "Move the mouse in circles for %d seconds",
        "report rate: not run",
        "report rate: %d motion reports, too few to measure",
        "report rate: %d per second (median interval %d ms, spread %d ms), nearest standard rate "
        "%d, %d dropouts",
        "%d gaps longer than twice the median interval of %d ms (%s), errorCode=%x",
        "motion for %d of %d s, errorCode=%x",
        "pointer axis dead",
        "pointer jumped",
        "pointer targets not reached",
        "pointer drifts",
        "still time not completed",
        "mouse reports dropped out",
        "report rate not measured",
        "an unnamed device",
        "Input from another device: %s is ignored",
        "no other device",
        "source: not run",
        "the device under test",
        "source: %s sent no input",
        "source: %s, %d presses, %d motion reports",
        "ignored: %s, %d presses, %d motion reports",
        "the device under test sent no input; input came from: %s, errorCode=%x",
        "no input from the device under test",
        "USB check: no USB mouse plugged in",
        "USB check: a USB mouse was unplugged when asked",
        "USB check: a USB mouse is still plugged in",
        "Check Corners",
        "Still Seconds",
        "Check Report Rate",
        "Check Source",
        "Event Log",
        "Four targets in the corners and one diagonal, measured for a dead axis and jumps",
        "Seconds the mouse is left alone, measured for drift (0: off)",
        "Five seconds of circles, measured for the report rate and dropouts",
        "Only the device under test counts; input from other devices is reported and ignored",
        "The timed events of the last try go into the result",
        "Clean the sensor window and try another surface; if the fault stays, replace the mouse.",
        "Use the mouse under test, or test the device that was used.",
        "Plug the mouse into another port, away from hubs and radio interference.",
    };
    expectGermanTexts(texts);
    // No pane is passed and no source has sent anything, so the list of other devices in the error
    // text is filled with the words for "no other device".
    StagedBackend nothing;
    nothing.passPanes = false;
    nothing.script = {escapeKey()};
    window.tries = {nothing};
    device.deviceClass = "mouseDevice";
    // Both checks fail here, the still stage because it never ran. The source check comes first
    // and supplies the error, and it also takes the place of the pane failure that the missing
    // presses would otherwise give.
    const XmlObject result = run({{"retries", "0"}, {"checkSource", "1"}, {"stillSeconds", "2"}});
    EXPECT_EQ(result.children[0].value,
              "Quelle: das geprüfte Gerät hat nichts gesendet\nRuhe: nicht geprüft\n");
    const XmlObject& error = result.children.back();
    EXPECT_EQ(error.getAttribute("caption", ""), "keine Eingabe vom geprüften Gerät");
    EXPECT_EQ(error.getAttribute("errorCode", ""), "72017");
    EXPECT_NE(std::string(error.value)
                  .find("das geprüfte Gerät hat nichts gesendet; die Eingaben "
                        "kamen von: kein anderes Gerät, errorCode=72017"),
              std::string::npos)
        << error.value;
    ASSERT_EQ(error.childrenNamed("repairAction").size(), 1u) << error.toText();
    resetTranslatorForTesting();
}

}  // namespace
