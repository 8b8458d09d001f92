// mousediag running the pointer test on a fixture tree: off-line under a private X server with
// the buttons pressed by a second connection, and online, where the test is not offered.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "e2e/stage_user.h"
#include "support/temporary_directory.h"
#include "support/xtest_script.h"

namespace {

using e2e::kLeftButton;
using e2e::kRightButton;

// Looked for as a substring of standard error, so it has to follow the program's wording exactly.
// The tests that expect it to be absent would pass with an outdated text too; the online cases
// below, which expect it to be there, hold it to the real message.
constexpr const char* kHint =
    "mousediag: the test is only offered off-line; try --environment diagscd\n";

// The parameter is the value given to --environment.
class MousediagOffline : public ::testing::TestWithParam<const char*> {};

// The program runs as a separate process with its output in files, while this process connects to
// the same display and clicks in the panes. It takes both panes to pass, and the default options,
// so that the number of tries is checked as well.
TEST_P(MousediagOffline, RunOpensTheWindowAndPasses) {
    XvfbServer server(800, 600);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    // KESTRIX_CD and VORPEL are taken out of the inherited environment, so the result does not
    // depend on whether they are set where the tests run.
    e2e::HostProgram program(
        {DURIZER_HOST_PATH, "--environment", GetParam(), "run", "mouse0"},
        {{"DISPLAY", server.displayName()}, {"DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2")}},
        {"KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());

    e2e::ScreenUser user(server.displayName());
    ASSERT_TRUE(user.connected());
    FoundPointerWindow window;
    // The callback lets the wait end early when the program has already exited; its standard error
    // then says why no window came.
    ASSERT_TRUE(user.waitForTestWindow(window, [&] { return program.alive(); }))
        << "no window; stderr:\n"
        << program.standardError();
    EXPECT_EQ(window.className, "MousePointerTestData");
    // Two left presses belong in the first pane and two right ones in the second, as the program's
    // own message asks.
    user.click(window.panes[0].window, kLeftButton, 2);
    user.click(window.panes[1].window, kRightButton, 2);

    // Waits for the exit, so the output files read below are complete.
    EXPECT_EQ(program.finish(), 0) << program.standardOutput() << program.standardError();
    const std::string out = program.standardOutput();
    EXPECT_NE(out.find("<testResult device=\"mouse0\" test=\"pointerTest\""), std::string::npos)
        << out;
    EXPECT_NE(out.find("currentState=\"passed\""), std::string::npos) << out;
    EXPECT_EQ(program.standardError().find(kHint), std::string::npos);
    EXPECT_NE(program.standardError().find("mousediag: try 1 of 2: the window waits up to 30 "
                                           "seconds for two left presses"),
              std::string::npos)
        << program.standardError();
    // With no --retries option two tries are allowed; a pass on the first must not start the
    // second.
    EXPECT_EQ(program.standardError().find("try 2 of 2"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Environments, MousediagOffline, ::testing::Values("diagscd", "vorpel"),
                         [](const auto& info) { return std::string(info.param); });

// The fault checks through mousediag's options: the window asks for them after the panes, and
// mousediag prints each check's figures in plain words at the end.
TEST(MousediagFaultChecks, RunPrintsEachChecksFigures) {
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    // With --retries 0 there is a single try, which is why the message below says "try 1 of 1".
    e2e::HostProgram program(
        {DURIZER_HOST_PATH, "--environment", "diagscd", "run", "mouse0", "--retries", "0",
         "--clicks", "2", "--wheel", "2"},
        {{"DISPLAY", server.displayName()}, {"DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2")}},
        {"KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());
    e2e::StageUser user(server.displayName());
    ASSERT_TRUE(user.ready()) << program.standardError();
    user.passPanes();
    user.cleanClicks(2);
    ASSERT_TRUE(user.asked("Roll the wheel 2 steps down"));
    user.play(-1, e2e::joined({e2e::wheelSteps(e2e::kWheelDown, 2, 100),
                               e2e::wheelSteps(e2e::kWheelUp, 2, 400)}));

    EXPECT_EQ(program.finish(), 0) << program.standardOutput() << program.standardError();
    const std::string err = program.standardError();
    // The 3 steps are the left clicks, the right clicks and the wheel. The texts that end without
    // a line break stop before figures that may vary: "repeat 20" fits 200 as well as 202 ms.
    for (const char* line :
         {"mousediag: try 1 of 1: the window waits up to 30 seconds for two left presses in the "
          "upper-left pane and two right presses in the lower-right pane, then asks for the "
          "fault checks, 3 steps of up to 30 seconds\n",
          "mousediag: left button clicks: passed, 2 of 2 clicks received, 0 bounced, fastest "
          "repeat 20",
          "mousediag: right button clicks: passed, 2 of 2 clicks received, 0 bounced",
          "mousediag: wheel: passed, 2 of 2 steps down, 2 of 2 up, 0 reversed\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    }
    EXPECT_NE(program.standardOutput().find("<faultChecks>"), std::string::npos);
}

// The tracking checks, the source check and the event log through mousediag's options: the
// figures in plain words, the log as CSV in the file named.
TEST(MousediagFaultChecks, TrackingSourceAndEventLog) {
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    const TempDir directory("durizer-event-log-");
    // The space and the comma check that the name passes through as one argument and is printed
    // back unchanged.
    const std::string log = directory.file("events, first try.csv");
    // This fixture tree is used because its mouse0 has to match the device that XTEST events come
    // from, "Virtual core XTEST pointer"; the source check compares the two.
    e2e::HostProgram program(
        {DURIZER_HOST_PATH, "--environment", "diagscd", "run", "mouse0", "--retries", "0",
         "--corners", "--still", "1", "--check-source", "--event-log", log},
        {{"DISPLAY", server.displayName()},
         {"DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-xtest")}},
        {"KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());
    e2e::StageUser user(server.displayName());
    ASSERT_TRUE(user.ready()) << program.standardError();
    user.passPanes();
    ASSERT_TRUE(
        user.asked("Move the pointer into each square in turn: top left, top right, "
                   "bottom right, bottom left"));
    // From the middle through the four corners in reports of up to 50 px per axis, then the
    // diagonal to the top right in reports of up to 24.
    user.play(-1,
              e2e::joined({walkSteps(512, 384, 40, 40, 50, 8), walkSteps(40, 40, 984, 40, 50, 8),
                           walkSteps(984, 40, 984, 728, 50, 8), walkSteps(984, 728, 40, 728, 50, 8),
                           walkSteps(40, 728, 984, 40, 24, 8)}));
    ASSERT_TRUE(user.asked("Take your hand off the mouse and leave it still for 1 seconds"));

    EXPECT_EQ(program.finish(), 0) << program.standardOutput() << program.standardError();
    const std::string err = program.standardError();
    // Only the corners and the stillness need a step of their own. The source check asks for
    // nothing more: its 4 presses are the two left and two right ones in the panes.
    for (const std::string& line :
         {std::string("then asks for the fault checks, 2 steps of up to 30 seconds\n"),
          std::string("mousediag: source: passed, the device under test (Virtual core XTEST "
                      "pointer) sent 4 presses, "),
          std::string("mousediag: corners: passed, 5 of 5 targets reached, largest jump "),
          std::string("mousediag: still: passed, 0 motion reports (0 counts) while the mouse was "
                      "left alone for 1 s\n"),
          "events written to " + log + "\n"}) {
        EXPECT_NE(err.find(line), std::string::npos) << line << "\n" << err;
    }
    const std::string csv = readFile(log);
    EXPECT_EQ(csv.substr(0, csv.find('\n') + 1), "t,source,kind,button,step,dx,dy,x,y\n");
    // A press fills the button column and leaves step, dx, dy, x and y empty, hence the five
    // commas after the 1.
    EXPECT_NE(csv.find(",Virtual core XTEST pointer,press,1,,,,,\n"), std::string::npos) << csv;
    // The diagonal's reports go 24 px right and 24 px up, so dy is negative; button and step are
    // empty for a motion.
    EXPECT_NE(csv.find(",Virtual core XTEST pointer,motion,,,24,-24,"), std::string::npos) << csv;
}

// Runs that fail before a window opens (no DISPLAY at all).
struct FailingRun {
    const char* label;
    // Placed before the run command, the position for options that concern the whole program.
    std::vector<std::string> options;
    const char* replyPart;
    bool hint;
};

class MousediagWithoutWindow : public ::testing::TestWithParam<FailingRun> {};

// The exit status and the state are the same in all the cases; what differs is the caption in the
// reply and whether the hint is printed.
TEST_P(MousediagWithoutWindow, FailsAndHintsOnlyOnline) {
    const FailingRun c = GetParam();
    std::vector<std::string> arguments = {DURIZER_HOST_PATH};
    arguments.insert(arguments.end(), c.options.begin(), c.options.end());
    arguments.insert(arguments.end(), {"run", "mouse0", "--retries", "0"});
    // DISPLAY is removed and not just left alone, since the tests may be started from a desktop
    // session that has one.
    e2e::HostProgram program(arguments, {{"DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2")}},
                             {"DISPLAY", "KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());
    EXPECT_EQ(program.finish(), 1);
    const std::string out = program.standardOutput();
    const std::string err = program.standardError();
    EXPECT_NE(out.find("currentState=\"failed\""), std::string::npos) << out;
    EXPECT_NE(out.find(c.replyPart), std::string::npos) << out;
    // Compares in both directions: the hint has to be there when it is expected and absent when it
    // is not.
    EXPECT_EQ(err.find(kHint) != std::string::npos, c.hint) << err;
}

// No option at all must behave like "online", where the test is not found. With diagscd the test
// is offered and fails only for want of a display, so a hint to change the environment would
// mislead.
INSTANTIATE_TEST_SUITE_P(
    Cases, MousediagWithoutWindow,
    ::testing::Values(
        FailingRun{"DefaultOnline", {}, "caption=\"Test not found\"", true},
        FailingRun{"Online", {"--environment", "online"}, "caption=\"Test not found\"", true},
        FailingRun{"DiagsCdWithoutDisplay",
                   {"--environment", "diagscd"},
                   "caption=\"Unable to open the pointer test window\"",
                   false}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
