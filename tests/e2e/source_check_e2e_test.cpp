// Which device the pointer test is testing, end to end: the device of a sysfs tree whose input
// node is named like Xvfb's XTEST pointer is the device under test, and a second master
// pointer (XIAddMaster) brings a second, foreign device whose presses come through its own
// XTEST pointer.

#include <functional>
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

using e2e::StageUser;
using Attributes = std::vector<std::pair<std::string, std::string>>;

constexpr int kLeft = 1;
constexpr int kRight = 3;
const char* const kForeign = "foreign XTEST pointer";

// Two presses of each pane's button, by the core XTEST pointer or the foreign one.
std::vector<XTestStep> panesPressed(StageUser& user, const std::string& device) {
    std::vector<XTestStep> steps;
    for (const auto& [pane, button] : {std::pair{0, kLeft}, std::pair{1, kRight}}) {
        steps.push_back(moveTo(user.middleX(pane), user.middleY(pane), 50));
        for (const XTestStep& step : clickSteps(button, 2, 100, 60, 200)) {
            steps.push_back(step);
        }
    }
    if (!device.empty()) {
        for (XTestStep& step : steps) {
            step = byDevice(step, device);
        }
    }
    return steps;
}

struct SourceRun {
    const char* name;
    Attributes attributes;
    std::function<void(StageUser&)> user;
    const char* state;
    std::vector<std::string> childNames;
    std::string output;  // a regular expression
    const char* errorCaption;
    const char* errorDetail;
    // The device comes from the state file of an earlier session, which keeps no identity of
    // the system's: the run is sent without an id first.
    bool restored = false;
};

// An earlier session identified the devices and saved them; this one starts from that file.
void startFromTheStateFileOfAnEarlierSession() {
    const std::string config = e2e::configuration("state.bin");
    e2e::startOfflineSession(e2e::fixturePath("sysfs-xtest"), config);
    loadedLibrary().uninitialize(config.c_str());
    loadedLibrary().initialize(config.c_str());
    loadedLibrary().registerCallback(&e2e::recordHostEvent);
}

void PrintTo(const SourceRun& run, std::ostream* out) {
    *out << run.name;
}

class SourceCheckOnX : public ::testing::TestWithParam<SourceRun> {};

TEST_P(SourceCheckOnX, OnlyTheDeviceUnderTestCounts) {
    const SourceRun& run = GetParam();
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";

    e2e::HostProcess host([&] {
        setEnvironmentVariable("DISPLAY", server.displayName().c_str());
        if (run.restored) {
            startFromTheStateFileOfAnEarlierSession();
        } else {
            e2e::startOfflineSession(e2e::fixturePath("sysfs-xtest"));
        }
        const XmlObject reply = e2e::runPointerTestOnce("mouse0", run.attributes);
        EXPECT_EQ(reply.getAttribute("currentState", ""), run.state) << reply.toText();
        const std::vector<std::string> names = e2e::childNamesOf(reply);
        ASSERT_EQ(names, run.childNames) << reply.toText();
        const std::string output(reply.children[0].value);
        EXPECT_TRUE(std::regex_match(output, std::regex(run.output))) << output;
        if (names.size() > 1 && names[1] == "faultChecks") {
            const XmlObject& source = reply.children[1].children[0];
            EXPECT_EQ(source.getAttribute("name"), "source");
            EXPECT_EQ(source.getAttribute("device"), "Virtual core XTEST pointer");
            ASSERT_EQ(source.children.size(), 1u) << reply.toText();
            EXPECT_EQ(source.children[0].getAttribute("name"), kForeign);
            EXPECT_EQ(source.children[0].getAttribute("presses"), "4");
        }
        if (*run.errorCaption != '\0') {
            const XmlObject error = e2e::errorOf(reply);
            EXPECT_EQ(error.getAttribute("caption", ""), run.errorCaption);
            EXPECT_NE(std::string(error.value).find(run.errorDetail), std::string::npos)
                << error.value;
        }
        loadedLibrary().uninitialize(nullptr);
    });

    StageUser user(server.displayName());
    ASSERT_TRUE(user.ready()) << "no window; host: " << host.finish();
    ASSERT_TRUE(user.addPointer("foreign"));
    run.user(user);
    EXPECT_EQ(host.finish(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Runs, SourceCheckOnX,
    ::testing::Values(
        // The foreign device passes both panes, which counts nothing: the window says so, and
        // the try ends (here with Escape) with the failure of its own.
        SourceRun{"OnlyTheForeignDeviceClicks",
                  {{"checkSource", "1"}},
                  [](StageUser& user) {
                      user.playHere(panesPressed(user, kForeign));
                      ASSERT_TRUE(
                          user.noticed("Input from another device: foreign XTEST pointer is "
                                       "ignored"));
                      user.pressEscape();
                  },
                  "failed",
                  {"output", "faultChecks", "error"},
                  "source: Virtual core XTEST pointer sent no input\n"
                  "ignored: foreign XTEST pointer, 4 presses, [0-9]+ motion reports\n",
                  "no input from the device under test",
                  "the device under test sent no input; input came from: foreign XTEST "
                  "pointer, errorCode=72017"},
        SourceRun{"DeviceClicksWhileTheForeignOneDoesToo",
                  {{"checkSource", "1"}},
                  [](StageUser& user) {
                      user.playHere(panesPressed(user, kForeign));
                      user.playHere(panesPressed(user, ""));
                  },
                  "passed",
                  {"output", "faultChecks"},
                  "ignored: foreign XTEST pointer, 4 presses, [0-9]+ motion reports\n"
                  "source: Virtual core XTEST pointer, 4 presses, [0-9]+ motion reports\n",
                  "",
                  ""},
        SourceRun{"DeviceRestoredFromTheStateFileIsFoundAgain",
                  {{"checkSource", "1"}},
                  [](StageUser& user) {
                      user.playHere(panesPressed(user, kForeign));
                      user.playHere(panesPressed(user, ""));
                  },
                  "passed",
                  {"output", "faultChecks"},
                  "ignored: foreign XTEST pointer, 4 presses, [0-9]+ motion reports\n"
                  "source: Virtual core XTEST pointer, 4 presses, [0-9]+ motion reports\n",
                  "",
                  "",
                  true},
        // Without the check, today's test: any device's presses count.
        SourceRun{"WithoutTheCheckAnyDeviceCounts",
                  {},
                  [](StageUser& user) { user.playHere(panesPressed(user, kForeign)); },
                  "passed",
                  {"output"},
                  "",
                  "",
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
