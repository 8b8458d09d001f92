// The stages after the panes, through a scripted backend: what each asks and shows, when it
// ends, and the figures it gives.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "mouse/pointer_stage_run.h"
#include "mouse/pointer_stages.h"
#include "mouse/pointer_window.h"
#include "pointer/staged_backend.h"
#include "text/translator.h"

namespace {

// Short names for the two main buttons keep the scripts below readable as tables.
constexpr int kLeft = kPointerButtonLeft;
constexpr int kRight = kPointerButtonRight;
using Kind = PointerInputKind;

// A check's figures by name, with its name, button and result.
std::map<std::string, std::string> figuresOf(const FaultCheck& check) {
    // A map, so the order of the figures is not compared. The three entries added below would
    // replace figures of the same name.
    std::map<std::string, std::string> figures(check.figures.begin(), check.figures.end());
    figures["name"] = check.name;
    figures["button"] = check.button;
    figures["result"] = check.passed ? "passed" : "failed";
    return figures;
}

class Stages : public ::testing::Test {
  protected:
    void SetUp() override { resetTranslatorForTesting(); }

    // Runs the window with the stages; the panes' result.
    int run(int clicks, int hold, int buttons, int wheel) {
        // Zero for clicks, hold or wheel leaves those stages out, and buttons is a set of bits
        // with one stage for each. The run is kept in the fixture because the cases read its
        // checks after the window has closed.
        stages = PointerStageRun(pointerStages(clicks, hold, buttons, wheel));
        return showPointerWindow(backend, &stages);
    }

    // Plays the script and keeps what the window shows after each entry, so shown[i] belongs to
    // script[i]. When the script is used up and the window is still open, it goes on with ticks
    // and counts them in ticksAfterScript.
    StagedBackend backend;
    PointerStageRun stages;
};

TEST_F(Stages, CleanClicksOfEachButtonInItsPanePass) {
    // The backend lets the panes pass, and the first stage begins at this tick; reports scripted
    // before it would come too early for a stage.
    backend.script = {tickAt(1000)};
    // Presses at 1100, 1300 and 1500, the last release at 1560. The tick at 1700 is 140 ms later,
    // past the time in which a bounce could follow, so it ends the stage.
    append(backend.script, clicksOf(kLeft, kLeftPane, 1100, 3));
    backend.script.push_back(tickAt(1700));
    append(backend.script, clicksOf(kRight, kRightPane, 1800, 3, 250));
    backend.script.push_back(tickAt(2600));
    EXPECT_EQ(run(3, 0, 0, 0), 1);
    // The last stage ended at a scripted tick; a stage still waiting would have run on into the
    // added ticks.
    EXPECT_TRUE(backend.closedDuringScript);

    const ShownWindow& begun = backend.shown[0];
    EXPECT_EQ(begun.mainText, "Click the left button 3 times in the left pane, at your own pace");
    EXPECT_EQ(begun.status[kLeftPane], "0 of 3");
    // Only the pane of the running stage shows a count; the other one's status line is empty.
    EXPECT_EQ(begun.status[kRightPane], "");
    EXPECT_EQ(begun.paneTexts[kLeftPane], "Click Left Button");
    EXPECT_EQ(begun.timeLeft, "Seconds left: 30");
    EXPECT_EQ(backend.shown[1].status[kLeftPane], "1 of 3");  // at the first press
    const ShownWindow& second = backend.shown[7];             // the tick after the third click
    EXPECT_EQ(second.mainText,
              "Click the right button 3 times in the right pane, at your own pace");
    EXPECT_EQ(second.status[kLeftPane], "");
    EXPECT_EQ(second.status[kRightPane], "0 of 3");

    const std::vector<FaultCheck> checks = stages.checks();
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(figuresOf(checks[0]),
              (std::map<std::string, std::string>{{"name", "clicks"},
                                                  {"button", "left"},
                                                  {"result", "passed"},
                                                  {"asked", "3"},
                                                  {"received", "3"},
                                                  {"bounced", "0"},
                                                  {"fastestRepeatMs", "200"}}));
    EXPECT_EQ(checks[0].outputLine, "left: 3 of 3 clicks, 0 bounced, fastest repeat 200 ms");
    EXPECT_EQ(checks[1].outputLine, "right: 3 of 3 clicks, 0 bounced, fastest repeat 250 ms");
    EXPECT_TRUE(checks[1].passed);
}

TEST_F(Stages, ABounceFailsTheClicksWithItsFigures) {
    backend.script = {tickAt(1000)};
    append(backend.script, clicksOf(kLeft, kLeftPane, 1100, 1));
    // Released at 1160; the switch makes contact again 4 ms later.
    backend.script.push_back(buttonReport(Kind::press, 1164, kLeft, kLeftPane));
    backend.script.push_back(buttonReport(Kind::release, 1170, kLeft, kLeftPane));
    // Two more clicks bring the count to 3, because the contact at 1164 belongs to the first
    // click. Nor is it a repeat: 64 ms from press to press would be the fastest, yet the figure is
    // the 200 ms between 1400 and 1600.
    append(backend.script, clicksOf(kLeft, kLeftPane, 1400, 2));
    backend.script.push_back(tickAt(1900));
    // No tick follows in the script, so the right stage ends on the ticks the backend adds.
    append(backend.script, clicksOf(kRight, kRightPane, 2000, 3));
    EXPECT_EQ(run(3, 0, 0, 0), 1);

    const FaultCheck left = stages.checks()[0];
    // All three clicks arrived, but one bounce is enough to fail the check.
    EXPECT_FALSE(left.passed);
    EXPECT_EQ(left.failureCaption, "left button bounced");
    EXPECT_EQ(left.failureDetail,
              "1 of 3 clicks were followed by a second press 4 ms after release, "
              "errorCode=72003");
    EXPECT_EQ(left.outputLine,
              "left: 3 of 3 clicks, 1 bounced, second press 4 ms after release, fastest repeat "
              "200 ms");
    // The left button's fault does not carry over into the right button's check.
    EXPECT_TRUE(stages.checks()[1].passed);
}

TEST_F(Stages, ClicksAreDoneOnlyWhenTheLastReleaseCanNoLongerBounce) {
    backend.script = {tickAt(1000)};
    append(backend.script, clicksOf(kLeft, kLeftPane, 1100, 1));  // released at 1160
    backend.script.push_back(tickAt(1185));                       // 25 ms later: may bounce
    backend.script.push_back(tickAt(1186));
    run(1, 0, 0, 0);
    // At 1185 the count is complete but the stage goes on, as a bounce 25 ms after the release
    // still counts. One millisecond later it gives way to the right button.
    EXPECT_EQ(backend.shown[3].status[kLeftPane], "1 of 1");
    EXPECT_EQ(backend.shown[3].mainText,
              "Click the left button 1 times in the left pane, at your own pace");
    EXPECT_EQ(backend.shown[4].mainText,
              "Click the right button 1 times in the right pane, at your own pace");
}

TEST_F(Stages, PressesOutsideThePaneCountNothingAndTheTimeRunsOut) {
    backend.script = {tickAt(1000)};
    // The left stage is running during all three groups: its button in the wrong pane, the wrong
    // button in its pane, and its button outside both panes, given as -1.
    append(backend.script, clicksOf(kLeft, kRightPane, 1100, 2));
    append(backend.script, clicksOf(kRight, kLeftPane, 1600, 2));
    append(backend.script, clicksOf(kLeft, -1, 2000, 2));
    backend.script.push_back(tickAt(2500));
    // The result is that of the panes alone. Failed stages do not change it and are found only in
    // the checks.
    EXPECT_EQ(run(2, 0, 0, 0), 1);
    // The state after the last scripted entry, while the left stage is still waiting.
    EXPECT_EQ(backend.last().status[kLeftPane], "0 of 2");
    EXPECT_EQ(backend.last().timeLeft, "Seconds left: 30");
    // Each stage has its own 61 ticks: the left one ends at the 61st, the right one too.
    EXPECT_EQ(backend.ticksAfterScript, 60 + 61);
    const FaultCheck left = stages.checks()[0];
    EXPECT_EQ(left.failureCaption, "left button missed clicks");
    EXPECT_EQ(left.failureDetail, "received 0 of 2 clicks, errorCode=72005");
    // Without two clicks there is no interval between presses, so the line has no fastest repeat.
    EXPECT_EQ(left.outputLine, "left: 0 of 2 clicks, 0 bounced");
    EXPECT_EQ(stages.checks()[1].failureCaption, "right button missed clicks");
}

TEST_F(Stages, HoldFillsItsBarAndFailsWhenTheSwitchDrops) {
    backend.script = {tickAt(1000), buttonReport(Kind::press, 1100, kLeft, kLeftPane), tickAt(2100),
                      // 5 ms without contact under a finger that holds on.
                      buttonReport(Kind::release, 2200, kLeft, kLeftPane),
                      buttonReport(Kind::press, 2205, kLeft, kLeftPane), tickAt(3100),
                      buttonReport(Kind::release, 3300, kLeft, kLeftPane),
                      buttonReport(Kind::press, 3400, kRight, kRightPane),
                      buttonReport(Kind::release, 3500, kRight, kRightPane),  // let go
                      buttonReport(Kind::press, 3900, kRight, kRightPane), tickAt(5000),
                      tickAt(5900)};
    // The left hold counts from 1100 through the 5 ms gap and is full at the tick at 3100. The
    // release at 3300 then falls into the right button's stage and changes nothing there.
    EXPECT_EQ(run(0, 2, 0, 0), 1);
    const ShownWindow& begun = backend.shown[0];
    EXPECT_EQ(begun.mainText, "Hold the left button down in the left pane until the bar is full");
    EXPECT_EQ(begun.paneTexts[kLeftPane], "Hold Left Button");
    EXPECT_EQ(begun.paneTexts[kRightPane], "Click Right Button");
    EXPECT_EQ(begun.bar[kLeftPane], 0);
    // -1 stands for a pane without a bar, as opposed to 0, an empty bar that is waiting to be
    // filled.
    EXPECT_EQ(begun.bar[kRightPane], -1);
    // Held from 1100 to 2100, which is 1000 of 2000 ms and so half the bar.
    EXPECT_EQ(backend.shown[2].bar[kLeftPane], 50);
    EXPECT_EQ(backend.shown[2].status[kLeftPane], "1 of 2 s");
    EXPECT_EQ(backend.shown[5].mainText,
              "Hold the right button down in the right pane until the bar is full");

    const FaultCheck left = stages.checks()[0];
    EXPECT_EQ(figuresOf(left), (std::map<std::string, std::string>{{"name", "hold"},
                                                                   {"button", "left"},
                                                                   {"result", "failed"},
                                                                   {"seconds", "2"},
                                                                   {"releases", "1"},
                                                                   {"spuriousReleases", "1"},
                                                                   {"shortestReleaseMs", "5"}}));
    EXPECT_EQ(left.failureCaption, "left button released by itself");
    EXPECT_EQ(left.failureDetail,
              "1 releases while held were followed by a press within 12 ms (5 ms), "
              "errorCode=72007");
    EXPECT_EQ(left.outputLine,
              "left: held 2 of 2 s, 1 releases, 1 spurious, shortest release 5 ms");
    // The right hold: let go once for 400 ms, then held from 3900 to 5900.
    const FaultCheck right = stages.checks()[1];
    // A gap of 400 ms is far above the 12 ms limit, so it counts as the hand letting go: the hold
    // starts again at 3900, has 1100 ms at the tick at 5000 and is complete at 5900.
    EXPECT_TRUE(right.passed);
    EXPECT_EQ(right.outputLine,
              "right: held 2 of 2 s, 1 releases, 0 spurious, shortest release 400 ms");
}

TEST_F(Stages, FurtherButtonsAreAskedOneByOne) {
    backend.script = {tickAt(1000),
                      buttonReport(Kind::press, 1100, kPointerButtonBack, -1),
                      buttonReport(Kind::press, 1200, kPointerButtonMiddle, -1),
                      tickAt(1500),
                      buttonReport(Kind::press, 1600, kPointerButtonForward, 0),
                      tickAt(2000)};
    // The three bits are combined into one argument. The middle button's press counts although it
    // is made outside both panes.
    EXPECT_EQ(run(0, 0, kCheckMiddleButton | kCheckBackButton | kCheckForwardButton, 0), 1);
    EXPECT_EQ(backend.shown[0].mainText, "Press the middle button");
    // By the tick at 1500 the middle stage is over and the back button is asked for; the back
    // press at 1100 was not kept for it.
    EXPECT_EQ(backend.shown[3].mainText, "Press the back button (on the side)");
    const std::vector<FaultCheck> checks = stages.checks();
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].outputLine, "middle: pressed");
    // The back button was pressed before its turn, the forward one during the back one's.
    EXPECT_EQ(
        figuresOf(checks[1]),
        (std::map<std::string, std::string>{
            {"name", "buttons"}, {"button", "back"}, {"result", "failed"}, {"pressed", "0"}}));
    // The back and the forward button both run out of time on the added ticks, each with its own
    // error number.
    EXPECT_EQ(checks[1].failureCaption, "back button not pressed");
    EXPECT_EQ(checks[1].failureDetail, "no press received, errorCode=72012");
    EXPECT_EQ(checks[2].failureDetail, "no press received, errorCode=72013");
    EXPECT_EQ(checks[2].outputLine, "forward: not pressed");
}

TEST_F(Stages, WheelGoesDownThenUpAndAReversalFailsIt) {
    // The tick at 1700 comes 50 ms after the last step at 1650, when a reversal could still
    // follow, so the stage stays open. At 1800 it is 150 ms and the stage ends.
    backend.script = {tickAt(1000),         wheelReport(1100, -1), wheelReport(1250, -1),
                      wheelReport(1330, 1),  // 80 ms after a step down: the encoder
                      wheelReport(1500, 1), wheelReport(1650, 1),  tickAt(1700),
                      tickAt(1800)};
    EXPECT_EQ(run(0, 0, 0, 2), 1);
    EXPECT_EQ(backend.shown[0].mainText, "Roll the wheel 2 steps down");
    EXPECT_EQ(backend.shown[0].progress, "0 of 2 steps down");
    // The request turns round with the second step down itself, without waiting for a tick.
    EXPECT_EQ(backend.shown[2].mainText, "Roll the wheel 2 steps up");
    EXPECT_EQ(backend.shown[2].progress, "0 of 2 steps up");
    // Only the steps at 1500 and 1650 count as up. The one at 1330 is a reversal and leaves the
    // progress at 0.
    EXPECT_EQ(backend.shown[5].progress, "2 of 2 steps up");
    EXPECT_TRUE(backend.closedDuringScript) << "over at the tick 100 ms after the last step";
    const FaultCheck wheel = stages.checks()[0];
    // The wheel has no button, so that entry is present but empty.
    EXPECT_EQ(figuresOf(wheel), (std::map<std::string, std::string>{{"name", "wheel"},
                                                                    {"button", ""},
                                                                    {"result", "failed"},
                                                                    {"asked", "2"},
                                                                    {"downSteps", "2"},
                                                                    {"upSteps", "2"},
                                                                    {"reversed", "1"}}));
    EXPECT_EQ(wheel.failureCaption, "wheel reversed");
    EXPECT_EQ(wheel.failureDetail,
              "1 steps went the other way within 100 ms of the step before (80 ms), "
              "errorCode=72014");
    EXPECT_EQ(wheel.outputLine, "wheel: 2 of 2 steps down, 2 of 2 up, 1 reversed");
}

TEST_F(Stages, EscapeEndsTheStageWithItsFiguresAndNoOtherRuns) {
    backend.script = {tickAt(1000)};
    // Two of the five clicks asked for, so the stage is partly done when Escape arrives and must
    // report what it has.
    append(backend.script, clicksOf(kLeft, kLeftPane, 1100, 2));
    backend.script.push_back(escapeKey());
    EXPECT_EQ(run(5, 0, 0, 3), 1);
    EXPECT_TRUE(backend.closedDuringScript);
    EXPECT_TRUE(pointerWindowState().escaped);
    const std::vector<FaultCheck> checks = stages.checks();
    // Stages that never began still give a check, so the report lists everything that was asked
    // for.
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].failureDetail, "received 2 of 5 clicks, errorCode=72005");
    EXPECT_EQ(checks[0].outputLine, "left: 2 of 5 clicks, 0 bounced, fastest repeat 200 ms");
    EXPECT_EQ(checks[1].outputLine, "right: clicks not run");
    // A stage that did not run fails with the same detail as one that received nothing; only its
    // output line tells the two apart.
    EXPECT_EQ(checks[1].failureDetail, "received 0 of 5 clicks, errorCode=72006");
    EXPECT_EQ(checks[2].outputLine, "wheel: not run");
    EXPECT_EQ(checks[2].failureCaption, "wheel steps missing");
    EXPECT_EQ(checks[2].failureDetail, "received 0 of 3 steps down and 0 of 3 up, errorCode=72015");
}

TEST_F(Stages, WithoutPassedPanesNoStageRuns) {
    // The panes never pass, so the window waits out its own time and the stages get no turn.
    backend.passPanes = false;
    append(backend.script, clicksOf(kLeft, kLeftPane, 1100, 2));
    // 2 is the panes' result when they were not passed, as against 1 in the cases above.
    EXPECT_EQ(run(2, 0, 0, 0), 2);
    EXPECT_FALSE(stages.begun());
    // One full period for the panes and none for the two stages, which would each have added their
    // own.
    EXPECT_EQ(backend.ticksAfterScript, 61);
    EXPECT_EQ(stages.checks()[0].outputLine, "left: clicks not run");
    // The window still got every report.
    EXPECT_EQ(stages.events().size(), 4u);
}

// The backend repaints what the stage changed: the main lines and status lines when a stage
// begins, a pane whole when its text changes, a status line when a count goes up.
TEST_F(Stages, RepaintsFollowWhatTheStagesChange) {
    // Each entry tries one kind of change: a stage beginning, a press that counts, a press in the
    // wrong pane, and the change to the next stage.
    backend.script = {tickAt(1000), buttonReport(Kind::press, 1100, kLeft, kLeftPane),
                      buttonReport(Kind::press, 1200, kLeft, kRightPane), tickAt(1500)};
    run(1, 1, 0, 0);
    const PointerRepaint& begun = backend.shown[0].repaint;
    EXPECT_TRUE(begun.mainLines);
    // The pane already reads \"Click Left Button\", which is also what the stage wants there, so
    // its whole area need not be drawn again.
    EXPECT_FALSE(begun.panes[kLeftPane]);
    EXPECT_TRUE(begun.paneStatus[kLeftPane]);
    EXPECT_TRUE(begun.paneStatus[kRightPane]);  // its "Passed" goes
    const PointerRepaint& counted = backend.shown[1].repaint;
    EXPECT_FALSE(counted.mainLines);
    // The press moved the count from 0 to 1, so this one line is drawn again and nothing else.
    EXPECT_TRUE(counted.paneStatus[kLeftPane]);
    EXPECT_FALSE(counted.paneStatus[kRightPane]);
    const PointerRepaint& ignored = backend.shown[2].repaint;
    EXPECT_FALSE(ignored.mainLines || ignored.paneStatus[kLeftPane] ||
                 ignored.paneStatus[kRightPane]);
    // The click stage of the right button comes next: its text is the pane's own.
    EXPECT_FALSE(backend.shown[3].repaint.panes[kRightPane]);
}

TEST_F(Stages, StagesComeInTheirOrder) {
    // A different number for each kind of stage, with every button bit set, so that all eight
    // stages are made.
    const auto all =
        pointerStages(2, 3, kCheckMiddleButton | kCheckBackButton | kCheckForwardButton, 4);
    std::vector<std::string> order;
    for (const auto& stage : all) {
        // The checks are taken without running the stages, since only their names and buttons
        // matter here.
        const FaultCheck check = stage->check(false);
        // The wheel's button is empty, so its entry is the bare name without a trailing blank.
        order.push_back(check.name + (check.button.empty() ? "" : " " + check.button));
    }
    EXPECT_EQ(order, (std::vector<std::string>{"clicks left", "clicks right", "hold left",
                                               "hold right", "buttons middle", "buttons back",
                                               "buttons forward", "wheel"}));
    EXPECT_TRUE(pointerStages(0, 0, 0, 0).empty());
    // A single bit gives a single stage; the buttons whose bits are not set add none.
    EXPECT_EQ(pointerStages(0, 0, kCheckBackButton, 0).size(), 1u);
}

}  // namespace
