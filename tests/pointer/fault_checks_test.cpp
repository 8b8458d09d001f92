// The fault checks as a run of the pointer test gives them: the attributes that ask for them,
// the parameters that describe them, the output lines, the faultChecks element and the
// failure of a try, with the window scripted.
#include <gtest/gtest.h>

#include <filesystem>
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

Attributes attributesOf(const XmlObject& element) {
    Attributes attributes;
    for (const XmlAttribute& attribute : element.attributes) {
        attributes.emplace_back(attribute.name, attribute.value);
    }
    return attributes;
}

std::vector<std::string> childNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlObject& child : element.children) {
        names.push_back(child.name);
    }
    return names;
}

struct PlanRow {
    const char* attribute;
    const char* value;
    int expected;  // -1: out of range
};

TEST(FaultCheckPlan, ValuesAreDecimalNumbersWithinTheirRange) {
    const PlanRow rows[] = {
        {"clickCount", "", 0},         {"clickCount", "0", 0},       {"clickCount", "00", 0},
        {"clickCount", "1", 1},        {"clickCount", "50", 50},     {"clickCount", "051", -1},
        {"clickCount", "51", -1},      {"clickCount", "-1", -1},     {"clickCount", " 5", -1},
        {"clickCount", "5 ", -1},      {"clickCount", "0x", -1},     {"clickCount", "5.0", -1},
        {"holdSeconds", "10", 10},     {"holdSeconds", "11", -1},    {"holdSeconds", "0x", -1},
        {"checkButtons", "7", 7},      {"checkButtons", "8", -1},    {"wheelSteps", "50", 50},
        {"wheelSteps", "99999999999999999999", -1},
    };
    for (const PlanRow& row : rows) {
        XmlObject command;
        command.name = "runTest";
        command.setAttribute(row.attribute, row.value);
        try {
            const FaultCheckPlan plan = readFaultCheckPlan(command);
            const int read = std::string(row.attribute) == "clickCount"    ? plan.clickCount
                             : std::string(row.attribute) == "holdSeconds" ? plan.holdSeconds
                             : std::string(row.attribute) == "checkButtons" ? plan.buttonMask
                                                                            : plan.wheelSteps;
            EXPECT_EQ(read, row.expected) << row.attribute << "=" << row.value;
            EXPECT_EQ(plan.any(), row.expected > 0) << row.attribute << "=" << row.value;
        } catch (const FrontendError& error) {
            EXPECT_EQ(row.expected, -1) << row.attribute << "=" << row.value;
            EXPECT_EQ(error.caption, "Parameter outside acceptable range");
        }
    }
}

TEST(FaultCheckPlan, DescriptionListsTheChecksOnlyWhenTheConfigurationSaysSo) {
    resetTranslatorForTesting();
    PointerTest test(nullptr);
    EXPECT_EQ(XmlObject(test.describe()).children.size(), 2u);
    setFaultChecksListed(true);
    const XmlObject listed(test.describe());
    setFaultChecksListed(false);
    ASSERT_EQ(listed.children.size(), 6u);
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
    std::vector<std::string> ranges;
    for (size_t i = 3; i < 6; ++i) {
        ranges.push_back(listed.children[i].getAttribute("name", "") + " " +
                         listed.children[i].getAttribute("min", "") + "-" +
                         listed.children[i].getAttribute("max", ""));
    }
    EXPECT_EQ(ranges, (std::vector<std::string>{"holdSeconds 0-10", "checkButtons 0-7",
                                                "wheelSteps 0-50"}));
}

// One scripted window per try, the last one again for any further try.
class ScriptedTries : public PointerWindowBackend {
  public:
    std::vector<StagedBackend> tries;
    int opened = 0;

    bool run(const PointerWindowSetup& setup, PointerWindowClient& client,
             std::string& failure) override {
        StagedBackend& backend = tries[std::min<size_t>(opened, tries.size() - 1)];
        ++opened;
        return backend.run(setup, client, failure);
    }
};

// Clean clicks of both buttons, `count` each, after the panes.
StagedBackend cleanClicks(int count) {
    StagedBackend backend;
    backend.script = {tickAt(1000)};
    append(backend.script, clicksOf(kPointerButtonLeft, kLeftPane, 1100, count));
    backend.script.push_back(tickAt(3000));
    append(backend.script, clicksOf(kPointerButtonRight, kRightPane, 3100, count));
    return backend;
}

class FaultChecksRun : public ::testing::Test {
  protected:
    void SetUp() override {
        resetTranslatorForTesting();
        device.description = "PS/2 Mouse";
        pointer_window_testing::setBackend(&window);
    }
    void TearDown() override { pointer_window_testing::setBackend(nullptr); }

    XmlObject run(const Attributes& attributes) {
        XmlObject command;
        command.name = "runTest";
        for (const auto& [name, value] : attributes) {
            command.setAttribute(name, value);
        }
        return XmlObject(test.performRun(command));
    }

    FixtureDevice device{"mouse0"};
    PointerTest test{&device};
    ScriptedTries window;
};

TEST_F(FaultChecksRun, PassedRunReportsEveryCheckAfterTheOutput) {
    window.tries = {cleanClicks(2)};
    const XmlObject result = run({{"retries", "0"}, {"clickCount", "2"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "passed") << result.toText();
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
    StagedBackend bounced = cleanClicks(2);
    // The right button's second click bounces 3 ms after its release.
    bounced.script.push_back(buttonReport(PointerInputKind::press, 3363, kPointerButtonRight,
                                          kRightPane));
    bounced.script.push_back(buttonReport(PointerInputKind::release, 3380, kPointerButtonRight,
                                          kRightPane));
    window.tries = {bounced};
    const XmlObject result = run({{"retries", "0"}, {"clickCount", "2"}, {"wheelSteps", "1"}});
    EXPECT_EQ(result.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks", "error"}));
    // The wheel never turned, but the first failing stage is the one reported.
    const XmlObject& error = result.children[2];
    EXPECT_EQ(error.getAttribute("caption", ""), "right button bounced");
    EXPECT_EQ(std::regex_replace(error.value.str(), std::regex("CPU \\d+"), "CPU N"),
              "PS/2 Mouse, 1 of 2 clicks were followed by a second press 3 ms after release, "
              "errorCode=72004, Ran on CPU N");
    EXPECT_EQ(result.children[1].children[2].getAttribute("result", ""), "failed");
    EXPECT_EQ(result.children[1].children[2].getAttribute("name", ""), "wheel");
    EXPECT_NE(result.children[0].value.find("wheel: 0 of 1 steps down, 0 of 1 up, 0 reversed\n"),
              std::string::npos)
        << result.children[0].value;
}

TEST_F(FaultChecksRun, PanesThatDidNotPassComeFirstAndNoStageRuns) {
    StagedBackend panesOnly;
    panesOnly.passPanes = false;
    window.tries = {panesOnly};
    const XmlObject result = run({{"retries", "0"}, {"holdSeconds", "3"}});
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks", "error"}));
    EXPECT_NE(result.children[2].value.find("left button failure, errorCode=72001"),
              std::string::npos);
    EXPECT_EQ(result.children[0].value, "left: hold not run\nright: hold not run\n");
    EXPECT_EQ(attributesOf(result.children[1].children[0]), (Attributes{{"name", "hold"},
                                                                        {"button", "left"},
                                                                        {"result", "failed"},
                                                                        {"seconds", "3"},
                                                                        {"releases", "0"},
                                                                        {"spuriousReleases", "0"},
                                                                        {"shortestReleaseMs", ""}}));
}

// Retries work as before: the result carries the last try's checks only.
TEST_F(FaultChecksRun, RetriedRunReportsTheLastTry) {
    StagedBackend missed;
    missed.script = {tickAt(1000), escapeKey()};
    window.tries = {missed, cleanClicks(1)};
    const XmlObject result = run({{"retries", "1"}, {"clickCount", "1"}});
    EXPECT_EQ(window.opened, 2);
    EXPECT_EQ(result.getAttribute("currentState", ""), "passed") << result.toText();
    ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "faultChecks"}));
    EXPECT_EQ(result.children[1].children.size(), 2u);
    EXPECT_EQ(result.children[0].value,
              "left: 1 of 1 clicks, 0 bounced\nright: 1 of 1 clicks, 0 bounced\n");
}

TEST_F(FaultChecksRun, ValueOutOfRangeFailsBeforeAnyWindow) {
    window.tries = {cleanClicks(2)};
    for (const Attributes& attributes :
         {Attributes{{"clickCount", "51"}}, Attributes{{"holdSeconds", "0x"}},
          Attributes{{"checkButtons", "9"}, {"retries", "3"}}}) {
        const XmlObject result = run(attributes);
        EXPECT_EQ(result.getAttribute("currentState", ""), "failed");
        ASSERT_EQ(childNames(result), (std::vector<std::string>{"output", "error"}));
        EXPECT_EQ(result.children[1].getAttribute("caption", ""),
                  "Parameter outside acceptable range");
    }
    EXPECT_EQ(window.opened, 0);
}

TEST_F(FaultChecksRun, WithoutTheAttributesNothingIsAdded) {
    window.tries = {cleanClicks(2)};
    for (const Attributes& attributes :
         {Attributes{}, Attributes{{"clickCount", "0"}, {"holdSeconds", ""}, {"wheelSteps", "00"}}}) {
        const XmlObject result = run(attributes);
        EXPECT_EQ(result.getAttribute("currentState", ""), "passed");
        ASSERT_EQ(childNames(result), (std::vector<std::string>{"output"}));
        EXPECT_EQ(result.children[0].value, "");
    }
}

// The example German dictionary has every text of the checks; a run in German shows them, and
// the example error map gives the failure its code and advice.
TEST_F(FaultChecksRun, TextsAreTranslated) {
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
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::string(DURIZER_SOURCE_DIR) + "/examples");
    startTranslator("de");
    loadTexts("durizer");
    std::filesystem::current_path(previous);
    for (const char* text : texts) {
        EXPECT_NE(translate(text), text) << text;
    }
    StagedBackend bounced = cleanClicks(1);
    bounced.script.push_back(buttonReport(PointerInputKind::press, 3163, kPointerButtonRight,
                                          kRightPane));
    window.tries = {bounced};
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
    resetTranslatorForTesting();
}

}  // namespace
