// The fault checks end to end: runTest through the exports, the window on a private Xvfb, and
// a user whose presses, releases and wheel steps come through XTEST at chosen times (the
// server's own delays, so a bounce 4 ms after a release is 4 ms in the server's time, give or
// take the two milliseconds a busy server may add: measured times are matched with that room,
// and every verdict exactly).

#include <functional>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "e2e/stage_user.h"
#include "host/system.h"
#include "support/xtest_script.h"
#include "xml/xml_object.h"

namespace {

using e2e::hostLibrary;
using Attributes = std::vector<std::pair<std::string, std::string>>;

using e2e::joined;
using e2e::kWheelDown;
using e2e::kWheelUp;
using e2e::StageUser;
using e2e::wheelSteps;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kLeft = 1;
constexpr int kRight = 3;
constexpr int kMiddle = 2;

// Expected texts are regular expressions.
struct StageRun {
    const char* name;
    Attributes attributes;
    std::function<void(StageUser&)> user;
    const char* state;
    std::vector<std::string> outputLines;
    // Each check: name, button and result, then some of its figures.
    std::vector<std::map<std::string, std::string>> checks;
    const char* errorCaption;  // empty: none
    const char* errorDetail;   // a part of the error's text
};

bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

void PrintTo(const StageRun& run, std::ostream* out) {
    *out << run.name;
}

class FaultChecksOnX : public ::testing::TestWithParam<StageRun> {};

TEST_P(FaultChecksOnX, StagesMeasureWhatTheUserDid) {
    const StageRun& run = GetParam();
    e2e::PrivateXServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";

    e2e::HostProcess host([&] {
        setEnvironmentVariable("DISPLAY", server.displayName().c_str());
        e2e::startOfflineSession(e2e::fixturePath("sysfs-ps2"));
        Attributes attributes = run.attributes;
        attributes.emplace_back("retries", "0");
        const XmlObject reply(hostLibrary().send(e2e::runPointerTestCommand("mouse0", attributes)));
        EXPECT_EQ(reply.getAttribute("currentState", ""), run.state) << reply.toText();
        std::vector<std::string> names;
        for (const XmlObject& child : reply.children) {
            names.push_back(child.name);
        }
        std::vector<std::string> expectedNames{"output", "faultChecks"};
        if (*run.errorCaption != '\0') {
            expectedNames.push_back("error");
        }
        ASSERT_EQ(names, expectedNames) << reply.toText();

        std::string lines;
        for (const std::string& line : run.outputLines) {
            lines += line + "\n";
        }
        EXPECT_TRUE(matches(reply.children[0].value, lines)) << reply.children[0].value;
        const XmlObject& checks = reply.children[1];
        ASSERT_EQ(checks.children.size(), run.checks.size()) << reply.toText();
        for (size_t i = 0; i < run.checks.size(); ++i) {
            for (const auto& [name, value] : run.checks[i]) {
                EXPECT_TRUE(matches(checks.children[i].getAttribute(name, "(none)"), value))
                    << name << " of check " << i << ": " << checks.toText();
            }
        }
        if (*run.errorCaption != '\0') {
            const XmlObject error = e2e::errorOf(reply);
            EXPECT_EQ(error.getAttribute("caption", ""), run.errorCaption);
            EXPECT_TRUE(matches(error.value, std::string(".*") + run.errorDetail + ".*"))
                << error.value;
        }
        hostLibrary().uninitialize(nullptr);
    });

    StageUser user(server.displayName());
    ASSERT_TRUE(user.ready()) << "no window; host: " << host.finish();
    user.passPanes();
    run.user(user);
    EXPECT_EQ(host.finish(), "");
}

using Check = std::map<std::string, std::string>;

INSTANTIATE_TEST_SUITE_P(
    Runs, FaultChecksOnX,
    ::testing::Values(
        StageRun{
            "EveryCheckPasses",
            {{"clickCount", "5"}, {"holdSeconds", "2"}, {"checkButtons", "1"}, {"wheelSteps", "5"}},
            [](StageUser& user) {
                user.cleanClicks(5);
                ASSERT_TRUE(
                    user.asked("Hold the left button down in the left pane until the bar is full"));
                user.play(0, {pressOf(kLeft, 100), releaseOf(kLeft, 2300)});
                ASSERT_TRUE(user.asked(
                    "Hold the right button down in the right pane until the bar is full"));
                user.play(1, {pressOf(kRight, 100), releaseOf(kRight, 2300)});
                ASSERT_TRUE(user.asked("Press the middle button"));
                user.play(-1, {pressOf(kMiddle, 100), releaseOf(kMiddle, 80)});
                ASSERT_TRUE(user.asked("Roll the wheel 5 steps down"));
                user.play(-1,
                          joined({wheelSteps(kWheelDown, 5, 100), wheelSteps(kWheelUp, 5, 400)}));
            },
            "passed",
            {"left: 5 of 5 clicks, 0 bounced, fastest repeat 20[0-2] ms",
             "right: 5 of 5 clicks, 0 bounced, fastest repeat 20[0-2] ms",
             "left: held 2 of 2 s, 0 releases, 0 spurious",
             "right: held 2 of 2 s, 0 releases, 0 spurious", "middle: pressed",
             "wheel: 5 of 5 steps down, 5 of 5 up, 0 reversed"},
            {Check{{"name", "clicks"},
                   {"button", "left"},
                   {"result", "passed"},
                   {"received", "5"},
                   {"bounced", "0"},
                   {"fastestRepeatMs", "20[0-2]"}},
             Check{{"name", "clicks"}, {"button", "right"}, {"result", "passed"}},
             Check{{"name", "hold"},
                   {"button", "left"},
                   {"result", "passed"},
                   {"seconds", "2"},
                   {"releases", "0"},
                   {"spuriousReleases", "0"},
                   {"shortestReleaseMs", ""}},
             Check{{"name", "hold"}, {"button", "right"}, {"result", "passed"}},
             Check{
                 {"name", "buttons"}, {"button", "middle"}, {"result", "passed"}, {"pressed", "1"}},
             Check{{"name", "wheel"},
                   {"result", "passed"},
                   {"asked", "5"},
                   {"downSteps", "5"},
                   {"upSteps", "5"},
                   {"reversed", "0"}}},
            "",
            ""},
        // The switch makes contact again 4 ms after the second click's release.
        StageRun{
            "BounceFailsTheClicks",
            {{"clickCount", "5"}},
            [](StageUser& user) {
                ASSERT_TRUE(
                    user.asked("Click the left button 5 times in the left pane, at your own pace"));
                user.play(0, joined({clickSteps(kLeft, 2, 100, 60, 140),
                                     {pressOf(kLeft, 4), releaseOf(kLeft, 10)},
                                     clickSteps(kLeft, 3, 140, 60, 140)}));
                ASSERT_TRUE(user.asked(
                    "Click the right button 5 times in the right pane, at your own pace"));
                user.play(1, clickSteps(kRight, 5, 100, 60, 140));
            },
            "failed",
            {"left: 5 of 5 clicks, 1 bounced, second press [4-6] ms after release, fastest "
             "repeat 20[0-2] ms",
             "right: 5 of 5 clicks, 0 bounced, fastest repeat 20[0-2] ms"},
            {Check{{"name", "clicks"},
                   {"button", "left"},
                   {"result", "failed"},
                   {"asked", "5"},
                   {"received", "5"},
                   {"bounced", "1"}},
             Check{
                 {"name", "clicks"}, {"button", "right"}, {"result", "passed"}, {"bounced", "0"}}},
            "left button bounced",
            "1 of 5 clicks were followed by a second press [4-6] ms after release, "
            "errorCode=72003"},
        // A 5 ms release in the middle of the left hold: the switch dropped.
        StageRun{"DropFailsTheHold",
                 {{"holdSeconds", "2"}},
                 [](StageUser& user) {
                     ASSERT_TRUE(user.asked(
                         "Hold the left button down in the left pane until the bar is full"));
                     user.play(0, {pressOf(kLeft, 100), releaseOf(kLeft, 1000), pressOf(kLeft, 5),
                                   releaseOf(kLeft, 1300)});
                     ASSERT_TRUE(user.asked(
                         "Hold the right button down in the right pane until the bar is full"));
                     user.play(1, {pressOf(kRight, 100), releaseOf(kRight, 2300)});
                 },
                 "failed",
                 {"left: held 2 of 2 s, 1 releases, 1 spurious, shortest release [5-7] ms",
                  "right: held 2 of 2 s, 0 releases, 0 spurious"},
                 {Check{{"name", "hold"},
                        {"button", "left"},
                        {"result", "failed"},
                        {"releases", "1"},
                        {"spuriousReleases", "1"},
                        {"shortestReleaseMs", "[5-7]"}},
                  Check{{"name", "hold"}, {"button", "right"}, {"result", "passed"}}},
                 "left button released by itself",
                 "1 releases while held were followed by a press within 12 ms \\([5-7] ms\\), "
                 "errorCode=72007"},
        // One step up 40 ms after the third step down: the encoder bounced.
        StageRun{"ReversalFailsTheWheel",
                 {{"wheelSteps", "5"}},
                 [](StageUser& user) {
                     ASSERT_TRUE(user.asked("Roll the wheel 5 steps down"));
                     user.play(
                         -1,
                         joined({wheelSteps(kWheelDown, 3, 100), wheelSteps(kWheelUp, 1, 30),
                                 wheelSteps(kWheelDown, 2, 140), wheelSteps(kWheelUp, 5, 400)}));
                 },
                 "failed",
                 {"wheel: 5 of 5 steps down, 5 of 5 up, 1 reversed"},
                 {Check{{"name", "wheel"},
                        {"result", "failed"},
                        {"downSteps", "5"},
                        {"upSteps", "5"},
                        {"reversed", "1"}}},
                 "wheel reversed",
                 "1 steps went the other way within 100 ms of the step before \\(4[0-2] ms\\), "
                 "errorCode=72014"},
        // Escape after one click: the stage ends with it, nothing after it runs.
        StageRun{
            "EscapeEndsTheTry",
            {{"clickCount", "3"}, {"wheelSteps", "2"}},
            [](StageUser& user) {
                ASSERT_TRUE(
                    user.asked("Click the left button 3 times in the left pane, at your own pace"));
                user.play(0, clickSteps(kLeft, 1, 100, 60, 140));
                user.pressEscape();
            },
            "failed",
            {"left: 1 of 3 clicks, 0 bounced", "right: clicks not run", "wheel: not run"},
            {Check{{"name", "clicks"},
                   {"button", "left"},
                   {"result", "failed"},
                   {"received", "1"},
                   {"fastestRepeatMs", ""}},
             Check{
                 {"name", "clicks"}, {"button", "right"}, {"result", "failed"}, {"received", "0"}},
             Check{{"name", "wheel"}, {"result", "failed"}, {"downSteps", "0"}}},
            "left button missed clicks",
            "received 1 of 3 clicks, errorCode=72005"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
