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

using Attributes = std::vector<std::pair<std::string, std::string>>;

using e2e::joined;
using e2e::kWheelDown;
using e2e::kWheelUp;
using e2e::StageUser;
using e2e::wheelSteps;

// The scripts and expected figures below are worked out for this size: the middle at (512, 384),
// corner squares of 102 px, and a jump limit of a quarter of the width, 256 px. A change here
// means recomputing them all.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
// X button numbers, in which the middle button is 2 and the right one 3.
constexpr int kLeft = 1;
constexpr int kRight = 3;
constexpr int kMiddle = 2;

// Expected texts are regular expressions.
struct StageRun {
    // Becomes the last part of the test's name, so it must be unique among the runs and hold only
    // letters, digits and underscores, or googletest refuses it.
    const char* name;
    Attributes attributes;
    // Runs in the parent process while the forked host shows the window. An ASSERT inside it
    // returns from this function alone; the test body then still goes on to wait for the host.
    std::function<void(StageUser&)> user;
    // Compared for equality, as is errorCaption; the patterns are in outputLines, in the values of
    // checks and in errorDetail.
    const char* state;
    // One pattern for each line of the output, in order and without its line end. Together they
    // must account for the whole output, so an extra or missing line fails the run.
    std::vector<std::string> outputLines;
    // Each check: name, button and result, then some of its figures.
    std::vector<std::map<std::string, std::string>> checks;
    const char* errorCaption;  // empty: none
    const char* errorDetail;   // a part of the error's text
};

// The whole text has to match, not a part of it. An empty pattern therefore accepts only an empty
// text, and literal parentheses in a pattern need escaping.
bool matches(const std::string& text, const std::string& pattern) {
    return std::regex_match(text, std::regex(pattern));
}

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StageRun. Without it a failing run would be printed as the raw bytes of the struct.
void PrintTo(const StageRun& run, std::ostream* out) {
    *out << run.name;
}

class FaultChecksOnX : public ::testing::TestWithParam<StageRun> {};

// Two processes work at once: the forked child runs the pointer test and checks its reply, while
// the parent plays the user against the same X server. Failures in the child reach the parent only
// through the text that finish() returns. The server is declared first so that it outlives both
// the host and the user's connection.
TEST_P(FaultChecksOnX, StagesMeasureWhatTheUserDid) {
    const StageRun& run = GetParam();
    // Has to run before the fork below, because the child reads the display name from its own copy
    // of this object.
    XvfbServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";

    // The references captured here lead to the child's copy of the parent's stack, so nothing the
    // body changes is seen by the parent.
    e2e::HostProcess host([&] {
        // Set in the child alone, before the library gets to open its window; the parent's own
        // environment stays as it was.
        setEnvironmentVariable("DISPLAY", server.displayName().c_str());
        e2e::startOfflineSession(e2e::fixturePath("sysfs-ps2"));
        // The user's presses and moves arrive from the parent during this call, and the reply
        // holds what was measured from them.
        const XmlObject reply = e2e::runPointerTestOnce("mouse0", run.attributes);
        EXPECT_EQ(reply.getAttribute("currentState", ""), run.state) << reply.toText();
        // The expected children in order: output and faultChecks are there in a passing reply too,
        // and error follows them only when a check failed.
        std::vector<std::string> expectedNames{"output", "faultChecks"};
        if (*run.errorCaption != '\0') {
            expectedNames.push_back("error");
        }
        // An ASSERT, since the code below indexes children 0 and 1. When it fails it leaves the
        // lambda before uninitialize, and the child ends with a failure.
        ASSERT_EQ(e2e::childNamesOf(reply), expectedNames) << reply.toText();

        // Joins the line patterns into one, each closed by a line end, so that a single match
        // covers the text, the order and the number of lines.
        std::string lines;
        for (const std::string& line : run.outputLines) {
            lines += line + "\n";
        }
        EXPECT_TRUE(matches(reply.children[0].value, lines)) << reply.children[0].value;
        const XmlObject& checks = reply.children[1];
        // The loop below pairs checks by position, so the counts must agree before anything is
        // indexed.
        ASSERT_EQ(checks.children.size(), run.checks.size()) << reply.toText();
        for (size_t i = 0; i < run.checks.size(); ++i) {
            // Only the attributes a run names are compared. A missing attribute reads as "(none)",
            // which an empty pattern does not match, so an expected "" means present but empty.
            for (const auto& [name, value] : run.checks[i]) {
                EXPECT_TRUE(matches(checks.children[i].getAttribute(name, "(none)"), value))
                    << name << " of check " << i << ": " << checks.toText();
            }
        }
        if (*run.errorCaption != '\0') {
            const XmlObject error = e2e::errorOf(reply);
            EXPECT_EQ(error.getAttribute("caption", ""), run.errorCaption);
            // The detail may stand anywhere in the text. The dot does not match a line break, so
            // the text around the detail has to be on one line.
            EXPECT_TRUE(matches(error.value, std::string(".*") + run.errorDetail + ".*"))
                << error.value;
        }
        loadedLibrary().uninitialize(nullptr);
    });

    // Created after the fork, so that the X connection belongs to the parent alone and the child
    // does not inherit its socket.
    StageUser user(server.displayName());
    // The message is built only on failure; finish() then waits for the child and adds how it
    // ended, which usually tells why no window came.
    ASSERT_TRUE(user.ready()) << "no window; host: " << host.finish();
    // The fault checks are asked for after the two panes have had their presses, so the panes have
    // to be passed before any stage can be played.
    user.passPanes();
    run.user(user);
    // An empty text means that the child exited with status 0, so every expectation in it held.
    // This is reached even when the user's function gave up early.
    EXPECT_EQ(host.finish(), "");
}

using Check = std::map<std::string, std::string>;

// Relative moves 8 ms apart, from the window's middle through the four corner targets of the
// 1024 x 768 screen (squares of 102 px) to the bottom-left one, at (40, 728).
std::vector<XTestStep> throughTheCorners() {
    // The fifth argument is the largest move per axis in one report, not a count: the 944 px along
    // the top take 19 reports of up to 50 px. Even (50, 50) is a move of about 71 px, well under
    // the 256 px limit for a jump.
    return joined({walkSteps(512, 384, 40, 40, 50, 8), walkSteps(40, 40, 984, 40, 50, 8),
                   walkSteps(984, 40, 984, 728, 50, 8), walkSteps(984, 728, 40, 728, 50, 8)});
}

// Reports 8 ms apart going round in small circles, the one after `gapAt` 40 ms late.
std::vector<XTestStep> circles(int reports, int gapAt) {
    // Eight moves that add up to (0, 0), so the pointer is back where it started after each round
    // and does not drift to a screen edge, where further moves would be cut short.
    const int turn[8][2] = {{3, 0}, {2, 2}, {0, 3}, {-2, 2}, {-3, 0}, {-2, -2}, {0, -3}, {2, -2}};
    std::vector<XTestStep> steps;
    for (int i = 0; i < reports; ++i) {
        // A step's delay is the wait before it. With gapAt 300 the report at index 301 comes 40 ms
        // after the one at index 300, and all the others keep their 8 ms.
        steps.push_back(moveBy(turn[i % 8][0], turn[i % 8][1], i == gapAt + 1 ? 40 : 8));
    }
    return steps;
}

// Each run gets its own server and host process, so no run depends on another or on their order.
INSTANTIATE_TEST_SUITE_P(
    Runs, FaultChecksOnX,
    ::testing::Values(StageRun{"EveryCheckPasses",
                               {{"clickCount", "5"},
                                {"holdSeconds", "2"},
                                {"checkButtons", "1"},
                                {"wheelSteps", "5"}},
                               [](StageUser& user) {
                                   // Covers both buttons: the left and the right click checks are
                                   // each expected to report 5 clicks, with a fastest repeat of
                                   // 200 to 202 ms.
                                   user.cleanClicks(5);
                                   // Waits for the window to show this instruction. Input played
                                   // earlier would fall into the stage before, so each stage is
                                   // asked for before it is played.
                                   ASSERT_TRUE(
                                       user.asked("Hold the left button down in the left pane "
                                                  "until the bar is full"));
                                   // The button goes down after 100 ms and up 2300 ms later, 300
                                   // ms more than the 2 s asked. The release that ends a full hold
                                   // is not counted: the check expects 0 releases.
                                   user.play(0, {pressOf(kLeft, 100), releaseOf(kLeft, 2300)});
                                   ASSERT_TRUE(
                                       user.asked("Hold the right button down in the right pane "
                                                  "until the bar is full"));
                                   user.play(1, {pressOf(kRight, 100), releaseOf(kRight, 2300)});
                                   ASSERT_TRUE(user.asked("Press the middle button"));
                                   // The first argument of play is the pane to play in; -1 names
                                   // none, as this stage is not tied to one.
                                   user.play(-1, {pressOf(kMiddle, 100), releaseOf(kMiddle, 80)});
                                   ASSERT_TRUE(user.asked("Roll the wheel 5 steps down"));
                                   // Down and up belong to one stage, so no second instruction is
                                   // awaited. The 400 ms before the first step up keep the
                                   // intended turn outside the 100 ms in which a change of
                                   // direction counts as reversed.
                                   user.play(-1, joined({wheelSteps(kWheelDown, 5, 100),
                                                         wheelSteps(kWheelUp, 5, 400)}));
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
                                Check{
                                    {"name", "clicks"}, {"button", "right"}, {"result", "passed"}},
                                Check{{"name", "hold"},
                                      {"button", "left"},
                                      {"result", "passed"},
                                      {"seconds", "2"},
                                      {"releases", "0"},
                                      {"spuriousReleases", "0"},
                                      {"shortestReleaseMs", ""}},
                                Check{{"name", "hold"}, {"button", "right"}, {"result", "passed"}},
                                Check{{"name", "buttons"},
                                      {"button", "middle"},
                                      {"result", "passed"},
                                      {"pressed", "1"}},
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
                                  user.asked("Click the left button 5 times in the left pane, at "
                                             "your own pace"));
                              // Presses fall at 100 and 300 ms, the bounce at 364 ms (4 ms after
                              // the release at 360), and the last three clicks at 514, 714 and 914
                              // ms. That makes six presses but five clicks: the bounce is reported
                              // on its own and does not shorten the fastest repeat, which stays
                              // 200 ms (60 held and 140 released).
                              user.play(0, joined({clickSteps(kLeft, 2, 100, 60, 140),
                                                   {pressOf(kLeft, 4), releaseOf(kLeft, 10)},
                                                   clickSteps(kLeft, 3, 140, 60, 140)}));
                              // The right button is still asked for after the left one has failed,
                              // and its clean clicks must pass on their own.
                              ASSERT_TRUE(
                                  user.asked("Click the right button 5 times in the right pane, at "
                                             "your own pace"));
                              user.play(1, clickSteps(kRight, 5, 100, 60, 140));
                          },
                          "failed",
                          {"left: 5 of 5 clicks, 1 bounced, second press [4-6] ms after release, "
                           "fastest "
                           "repeat 20[0-2] ms",
                           "right: 5 of 5 clicks, 0 bounced, fastest repeat 20[0-2] ms"},
                          {Check{{"name", "clicks"},
                                 {"button", "left"},
                                 {"result", "failed"},
                                 {"asked", "5"},
                                 {"received", "5"},
                                 {"bounced", "1"}},
                           Check{{"name", "clicks"},
                                 {"button", "right"},
                                 {"result", "passed"},
                                 {"bounced", "0"}}},
                          "left button bounced",
                          "1 of 5 clicks were followed by a second press [4-6] ms after release, "
                          "errorCode=72003"},
                      // A 5 ms release in the middle of the left hold: the switch dropped.
                      StageRun{
                          "DropFailsTheHold",
                          {{"holdSeconds", "2"}},
                          [](StageUser& user) {
                              ASSERT_TRUE(
                                  user.asked("Hold the left button down in the left pane until the "
                                             "bar is full"));
                              // Down at 100 ms, up at 1100, down again at 1105 and up at 2405. The
                              // second part lasts only 1300 ms, so "held 2 of 2 s" also shows that
                              // the short release does not start the hold afresh. At 5 ms the gap
                              // is within the 12 ms that make a release spurious.
                              user.play(0, {pressOf(kLeft, 100), releaseOf(kLeft, 1000),
                                            pressOf(kLeft, 5), releaseOf(kLeft, 1300)});
                              ASSERT_TRUE(
                                  user.asked("Hold the right button down in the right pane until "
                                             "the bar is full"));
                              // A hold without a gap, so that the drop is charged to the left
                              // button alone.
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
                          "1 releases while held were followed by a press within 12 ms \\([5-7] "
                          "ms\\), "
                          "errorCode=72007"},
                      // One step up 40 ms after the third step down: the encoder bounced.
                      StageRun{"ReversalFailsTheWheel",
                               {{"wheelSteps", "5"}},
                               [](StageUser& user) {
                                   ASSERT_TRUE(user.asked("Roll the wheel 5 steps down"));
                                   // The single step up waits 30 ms after a wheel step that itself
                                   // lasts 10, hence the 40 ms in the error text. The next step
                                   // down waits 140 ms and so is outside the 100 ms window, which
                                   // keeps the count at one reversal. Down steps add up to 3 + 2 =
                                   // 5; of the six steps up that are played, 5 of 5 are to be
                                   // reported.
                                   user.play(-1, joined({wheelSteps(kWheelDown, 3, 100),
                                                         wheelSteps(kWheelUp, 1, 30),
                                                         wheelSteps(kWheelDown, 2, 140),
                                                         wheelSteps(kWheelUp, 5, 400)}));
                               },
                               "failed",
                               {"wheel: 5 of 5 steps down, 5 of 5 up, 1 reversed"},
                               {Check{{"name", "wheel"},
                                      {"result", "failed"},
                                      {"downSteps", "5"},
                                      {"upSteps", "5"},
                                      {"reversed", "1"}}},
                               "wheel reversed",
                               "1 steps went the other way within 100 ms of the step before "
                               "\\(4[0-2] ms\\), "
                               "errorCode=72014"},
                      // Escape after one click: the stage ends with it, nothing after it runs.
                      StageRun{"EscapeEndsTheTry",
                               {{"clickCount", "3"}, {"wheelSteps", "2"}},
                               [](StageUser& user) {
                                   ASSERT_TRUE(
                                       user.asked("Click the left button 3 times in the left pane, "
                                                  "at your own pace"));
                                   // A single click has no repeat to measure, so fastestRepeatMs
                                   // is expected empty and the output line leaves that part out.
                                   user.play(0, clickSteps(kLeft, 1, 100, 60, 140));
                                   // The right clicks and the wheel still appear in the reply as
                                   // failed checks with zero counts. Three checks fail, and the
                                   // error is the one for the left clicks, the first of them.
                                   user.pressEscape();
                               },
                               "failed",
                               {"left: 1 of 3 clicks, 0 bounced", "right: clicks not run",
                                "wheel: not run"},
                               {Check{{"name", "clicks"},
                                      {"button", "left"},
                                      {"result", "failed"},
                                      {"received", "1"},
                                      {"fastestRepeatMs", ""}},
                                Check{{"name", "clicks"},
                                      {"button", "right"},
                                      {"result", "failed"},
                                      {"received", "0"}},
                                Check{{"name", "wheel"}, {"result", "failed"}, {"downSteps", "0"}}},
                               "left button missed clicks",
                               "received 1 of 3 clicks, errorCode=72005"},
                      // The corners and the diagonal, with one report of (400, -300) on the way;
                      // small motion while the mouse should be still; circles with one report 40 ms
                      // late. The PS/2 mouse's nearest standard rate to 125 per second is 100.
                      StageRun{
                          "TrackingFaultsAreMeasured",
                          {{"checkCorners", "1"}, {"stillSeconds", "1"}, {"checkReportRate", "1"}},
                          [](StageUser& user) {
                              // The reply counts five targets: these four squares, then the top
                              // right one again at the end of the diagonal.
                              ASSERT_TRUE(user.asked(
                                  "Move the pointer into each square in turn: top left, top "
                                  "right, bottom right, bottom left"));
                              // The diagonal is walked to (400, 400), the single report lands on
                              // (800, 100), and the walk goes on from there to the last target.
                              // The jump is the length of (400, -300), which is 500 px, against a
                              // limit of 1024 / 4 = 256. All five targets are reached, so the jump
                              // alone fails the check.
                              user.play(-1, joined({throughTheCorners(),
                                                    walkSteps(40, 728, 400, 400, 24, 8),
                                                    {moveBy(400, -300, 8)},
                                                    walkSteps(800, 100, 984, 40, 24, 8)}));
                              ASSERT_TRUE(user.asked(
                                  "Take your hand off the mouse and leave it still for 1 seconds"));
                              // Played from where the pointer stands, so that no extra motion is
                              // made to place it. The moves come about 700 and 800 ms into the
                              // stage, inside its one second, and add up to 2 reports and 2
                              // counts.
                              user.playHere({moveBy(1, 0, 700), moveBy(0, 1, 100)});
                              ASSERT_TRUE(user.asked("Move the mouse in circles for 5 seconds"));
                              // 659 waits of 8 ms and one of 40 ms make 5312 ms, enough to fill
                              // the 5 seconds. The gap falls after about 2.4 s, well inside the
                              // measurement, and one late report leaves the median at 8 ms, which
                              // is 125 per second.
                              user.playHere(circles(660, 300));
                          },
                          "failed",
                          {"corners: 5 of 5 targets reached, largest jump 500 px",
                           "still: 2 motion reports, 2 counts in 1 of 1 s",
                           "report rate: 125 per second \\(median interval 8 ms, spread [01] "
                           "ms\\), nearest "
                           "standard rate 100, [1-3] dropouts"},
                          {Check{{"name", "corners"},
                                 {"result", "failed"},
                                 {"reached", "5"},
                                 {"deadAxis", ""},
                                 {"largestJump", "500"}},
                           Check{{"name", "still"},
                                 {"result", "failed"},
                                 {"reports", "2"},
                                 {"counts", "2"}},
                           Check{{"name", "reportRate"},
                                 {"result", "failed"},
                                 {"medianIntervalMs", "8"},
                                 {"ratePerSecond", "125"},
                                 {"nearestRate", "100"},
                                 // The 40 ms gap, and at most two more from a busy
                                 // server: a report 9 ms late is a gap of over two medians.
                                 {"dropouts", "[1-3]"}}},
                          "pointer jumped",
                          "one report moved the pointer 500 px, more than a quarter of the screen "
                          "width, "
                          "errorCode=72019"},
                      // A diagonal of reports that move x alone: y is dead, the last target never
                      // comes. The walk into the bottom-left target ends with one report inside it,
                      // the diagonal's first.
                      StageRun{"DeadAxisFailsTheCorners",
                               {{"checkCorners", "1"}},
                               [](StageUser& user) {
                                   ASSERT_TRUE(user.asked(
                                       "Move the pointer into each square in turn: top left, "
                                       "top right, bottom right, bottom left"));
                                   // The walk along the bottom enters the last corner square at x
                                   // = 84, which starts the diagonal; its final report to x = 40
                                   // is the diagonal's first. The 944 px back at up to 24 px a
                                   // report make 40 more, so 41 in all, none of which moves y.
                                   user.play(-1, joined({throughTheCorners(),
                                                         walkSteps(40, 728, 984, 728, 24, 8)}));
                                   // The instruction for the diagonal is still showing, because
                                   // the pointer ended at the bottom right and the fifth target
                                   // was not reached.
                                   ASSERT_TRUE(user.asked(
                                       "Now move the pointer in one straight line from the "
                                       "bottom left square to the top right one"));
                                   // Ends the stage at once instead of leaving the host to wait
                                   // for a target that does not come. The reports gathered so far
                                   // are still judged, so the error names the dead axis and not a
                                   // missed target.
                                   user.pressEscape();
                               },
                               "failed",
                               {"corners: 4 of 5 targets reached, largest jump [0-9]+ px, y axis "
                                "dead in 41 of "
                                "41 reports of the diagonal"},
                               {Check{{"name", "corners"},
                                      {"result", "failed"},
                                      {"reached", "4"},
                                      {"deadAxis", "y"},
                                      {"diagonalReports", "41"}}},
                               "pointer axis dead",
                               "the y axis did not move in 41 of 41 reports of the diagonal, "
                               "errorCode=72018"},
                      StageRun{
                          "TrackingPasses",
                          {{"checkCorners", "1"}, {"stillSeconds", "1"}},
                          [](StageUser& user) {
                              ASSERT_TRUE(
                                  user.asked("Move the pointer into each square in turn: top left, "
                                             "top right, bottom right, bottom left"));
                              // The diagonal has 944 px to go in x but 688 in y, so y arrives
                              // first and the last reports move x alone. That must not be taken
                              // for a dead axis: the expected line ends after the jump figure.
                              user.play(-1, joined({throughTheCorners(),
                                                    walkSteps(40, 728, 984, 40, 24, 8)}));
                              // Nothing is played after this instruction. Any motion would be
                              // counted, and the stage ends by itself after its second.
                              ASSERT_TRUE(user.asked(
                                  "Take your hand off the mouse and leave it still for 1 seconds"));
                          },
                          "passed",
                          {"corners: 5 of 5 targets reached, largest jump [0-9]+ px",
                           "still: 0 motion reports, 0 counts in 1 of 1 s"},
                          {Check{{"name", "corners"}, {"result", "passed"}, {"reached", "5"}},
                           Check{{"name", "still"}, {"result", "passed"}, {"reports", "0"}}},
                          "",
                          ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
