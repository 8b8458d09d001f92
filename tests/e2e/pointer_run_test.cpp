// The Mouse Pointer Test run through the exports on the diagnostics CD: the window on a private
// X server with the buttons pressed by a second connection, and the failed tries without a
// usable display.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

using e2e::kLeftButton;
using e2e::kRightButton;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

// One try of the user: each entry is a pane (0 left, 1 right) pressed twice with a button.
struct PressOrder {
    const char* label;
    std::vector<std::pair<int, unsigned int>> presses;
};

class PointerTestPasses : public ::testing::TestWithParam<PressOrder> {};

TEST_P(PointerTestPasses, WhenBothButtonsArePressedTwiceInTheirPanes) {
    XvfbServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";

    e2e::HostProcess host([&] {
        setEnvironmentVariable("DISPLAY", server.displayName().c_str());
        const XmlObject identified = e2e::startOfflineSession(e2e::fixturePath("sysfs-ps2"));
        ASSERT_EQ(e2e::deviceNamesOf(identified), std::vector<std::string>{"mouse0"});
        ASSERT_EQ(identified.children[0].childrenNamed("test").size(), 1u);

        e2e::hostEvents.clear();
        const XmlObject reply(loadedLibrary().send(e2e::runPointerTestCommand("mouse0")));
        EXPECT_EQ(reply.name, "testResult") << reply.toText();
        EXPECT_EQ(reply.getAttribute("device", ""), "mouse0");
        EXPECT_EQ(reply.getAttribute("test", ""), "pointerTest");
        EXPECT_EQ(reply.getAttribute("currentState", ""), "passed") << reply.toText();
        EXPECT_EQ(reply.getAttribute("percentComplete", ""), "100");
        EXPECT_EQ(reply.childrenNamed("output").size(), 1u);
        EXPECT_NE(reply.getAttribute("testTime", ""), "");
        EXPECT_TRUE(reply.childrenNamed("error").empty()) << reply.toText();

        // Opened by "Test Started", closed by "Test passed"; running at 0 %, passed at 100 %.
        const std::vector<std::string> notes = e2e::hostEventsNamed("diagEvent");
        ASSERT_GE(notes.size(), 2u);
        EXPECT_EQ(XmlObject(notes.front()).getAttribute("caption", ""), "Test Started");
        EXPECT_EQ(XmlObject(notes.back()).getAttribute("caption", ""), "Test passed");
        std::vector<std::pair<std::string, std::string>> updates;
        for (const std::string& text : e2e::hostEventsNamed("diagUpdate")) {
            const XmlObject update(text);
            updates.emplace_back(update.getAttribute("currentState", ""),
                                 update.getAttribute("percentComplete", ""));
        }
        EXPECT_EQ(updates, (std::vector<std::pair<std::string, std::string>>{{"running", "0"},
                                                                             {"passed", "100"}}));
        loadedLibrary().uninitialize(nullptr);
    });

    e2e::ScreenUser user(server.displayName());
    ASSERT_TRUE(user.connected());
    FoundPointerWindow window;
    ASSERT_TRUE(user.waitForTestWindow(window, [&] { return host.alive(); }))
        << "no pointer test window; host: " << host.finish();
    EXPECT_EQ(window.instanceName, "MousePointerTestData");
    EXPECT_EQ(window.className, "MousePointerTestData");
    for (const PaneWindow& pane : window.panes) {
        EXPECT_EQ(pane.className, "mousepointerchild");
    }
    // A fifth of the screen from 1024 pixels on; the left pane at (30, 0), the right one in
    // the lower-right corner.
    EXPECT_EQ(window.panes[0].x, 30);
    EXPECT_EQ(window.panes[0].y, 0);
    EXPECT_EQ(window.panes[1].x + window.panes[1].width, kScreenWidth);
    EXPECT_EQ(window.panes[1].y + window.panes[1].height, kScreenHeight);
    for (const auto& [pane, button] : GetParam().presses) {
        user.click(window.panes[pane].window, button, 2);
    }
    EXPECT_EQ(host.finish(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Orders, PointerTestPasses,
    ::testing::Values(PressOrder{"LeftThenRight", {{0, kLeftButton}, {1, kRightButton}}},
                      PressOrder{"RightThenLeft", {{1, kRightButton}, {0, kLeftButton}}}),
    [](const auto& info) { return std::string(info.param.label); });

// Without a usable display every try fails to open the window; the run reports the last one.
struct DisplayCase {
    const char* label;
    bool refusingServer;  // DISPLAY names a server that refuses; otherwise DISPLAY is unset
    const char* retries;  // the command's retries attribute; null: absent (the default, 1)
    int tries;
};

class PointerTestWithoutDisplay : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(PointerTestWithoutDisplay, FailsAfterEveryTry) {
    const DisplayCase c = GetParam();
    e2e::RefusingXServer refusing;
    if (c.refusingServer) {
        ASSERT_TRUE(refusing.ready()) << "no free local display number";
    }
    const std::string displayName = refusing.displayName();

    e2e::HostProcess host([&] {
        refusing.forget();
        if (c.refusingServer) {
            setEnvironmentVariable("DISPLAY", displayName.c_str());
        } else {
            setEnvironmentVariable("DISPLAY", nullptr);
        }
        e2e::startOfflineSession(e2e::fixturePath("sysfs-ps2"));
        std::vector<std::pair<std::string, std::string>> extra;
        if (c.retries != nullptr) {
            extra.emplace_back("retries", c.retries);
        }
        const XmlObject reply(loadedLibrary().send(e2e::runPointerTestCommand("mouse0", extra)));
        EXPECT_EQ(reply.name, "testResult");
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed") << reply.toText();
        EXPECT_EQ(reply.childrenNamed("output").size(), 1u);
        const XmlObject error = e2e::errorOf(reply);
        EXPECT_EQ(error.getAttribute("caption", ""), "Unable to open the pointer test window")
            << reply.toText();
        if (c.refusingServer) {
            // The detail names the display that was tried.
            EXPECT_NE(error.value.find(displayName), std::string::npos) << error.value;
        }
        // The component goes on working after the failed run.
        EXPECT_EQ(XmlObject(loadedLibrary().send("<id component=\"durizer.so\"/>")).name,
                  "idResult");
        loadedLibrary().uninitialize(nullptr);
    });
    refusing.serve();
    EXPECT_EQ(host.finish(), "");
    const int refused = refusing.stop();
    if (c.refusingServer) {
        EXPECT_EQ(refused, c.tries) << "one connection per try, retries + 1 tries";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PointerTestWithoutDisplay,
                         ::testing::Values(DisplayCase{"NoDisplayVariable", false, "0", 1},
                                           DisplayCase{"RefusedNoRetry", true, "0", 1},
                                           DisplayCase{"RefusedDefaultRetries", true, nullptr, 2},
                                           DisplayCase{"RefusedTwoRetries", true, "2", 3}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
