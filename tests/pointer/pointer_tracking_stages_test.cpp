// The tracking stages and the source check through the window's rules, with a scripted
// backend: what each stage asks and shows (texts, targets, the line about other devices),
// when it ends, its figures, and the try's reports as the result's event log.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mouse/pointer_event_log.h"
#include "mouse/pointer_source_check.h"
#include "mouse/pointer_stage_run.h"
#include "mouse/pointer_stages.h"
#include "mouse/pointer_tracking_stages.h"
#include "mouse/pointer_window.h"
#include "platform/pointing_device_class.h"
#include "pointer/staged_backend.h"
#include "text/translator.h"
#include "xml/xml_object.h"

namespace {

using Kind = PointerInputKind;
using Figures = std::map<std::string, std::string>;

// Reports with this source id play the other device. The id must differ from
// StagedBackend::kDeviceUnderTest and from the 77 that the event log test uses for a device
// without a name.
constexpr int kForeign = 10;
const char* const kDeviceName = "Virtual core XTEST pointer";
const char* const kForeignName = "foreign XTEST pointer";

// The device under test is the one of this name.
class NamedMatch : public PointerDeviceMatch {
  public:
    std::string expectedName() const override { return kDeviceName; }
    // The whole name must be equal. Both scripted devices have "XTEST pointer" in their names, so
    // a looser match on that part would take the foreign one for the device under test.
    bool isDevice(const PointerSourceName& source) const override {
        return source.name == kDeviceName;
    }
};

// Puts a check's figures into a map, so that tests compare them whatever their order. Name and
// result are written last and would replace figures with those keys. Reading a missing key with []
// gives an empty text, so an expected "" cannot tell an absent figure from an empty one.
Figures figuresOf(const FaultCheck& check) {
    Figures figures(check.figures.begin(), check.figures.end());
    figures["name"] = check.name;
    figures["result"] = check.passed ? "passed" : "failed";
    return figures;
}

// `steps` motion reports 8 ms apart from `start`, each (dx, dy), the pointer from (x, y).
std::vector<StagedAction> walk(uint32_t start, int x, int y, int dx, int dy, int steps,
                               int source = StagedBackend::kDeviceUnderTest) {
    std::vector<StagedAction> actions;
    for (int i = 1; i <= steps; ++i) {
        actions.push_back(motionReport(start + static_cast<uint32_t>(i) * 8, dx, dy, x + dx * i,
                                       y + dy * i, source));
    }
    return actions;
}

// The four corners of the 1000 x 800 screen in 20 px steps, ending in the bottom-left target
// at (80, 730); then a tick.
std::vector<StagedAction> fourCorners(uint32_t start) {
    std::vector<StagedAction> script;
    append(script, walk(start, 140, 50, -20, 0, 3));
    append(script, walk(start + 100, 80, 50, 20, 0, 42));
    append(script, walk(start + 500, 920, 50, 0, 20, 34));
    append(script, walk(start + 900, 920, 730, -20, 0, 42));
    script.push_back(tickAt(start + 1500));
    return script;
}

class TrackingStages : public ::testing::Test {
  protected:
    // The tests compare whole sentences, so translator state left by another test must not reach
    // them.
    void SetUp() override { resetTranslatorForTesting(); }

    // Builds only the stages asked for: a still time of 0 seconds leaves the still stage out, so
    // checks()[0] is then the first stage that was asked for. The interface matters to the rate
    // stage, whose standard rates depend on it.
    int run(bool corners, int still, bool rate, uint32_t deviceInterface = kDeviceInterfaceUsb) {
        stages = PointerStageRun(trackingStages(corners, still, rate, deviceInterface));
        return showPointerWindow(backend, &stages);
    }

    StagedBackend backend;
    // Kept in the fixture because the window only borrows it by pointer, and the tests read its
    // checks after the window has returned.
    PointerStageRun stages;
};

TEST_F(TrackingStages, CornersAreEnteredInTurnThenTheDiagonal) {
    backend.script = {tickAt(1000)};
    append(backend.script, fourCorners(1100));
    // From (80, 730), 40 steps of (21, -17) end at (920, 50). After 39 steps x is 899, still left
    // of the target's edge at 900, so the 40th report is the one that completes the stage.
    append(backend.script, walk(2700, 80, 730, 21, -17, 40));
    backend.script.push_back(tickAt(3500));
    EXPECT_EQ(run(true, 0, false), 1);
    EXPECT_TRUE(backend.closedDuringScript);

    // shown[i] is the window after script[i], so index 0 is the tick at 1000, before any motion.
    // Adding an action to the script shifts every later index.
    const ShownWindow& begun = backend.shown[0];
    EXPECT_EQ(begun.mainText,
              "Move the pointer into each square in turn: top left, top right, bottom right, "
              "bottom left");
    EXPECT_EQ(begun.progress, "0 of 5 targets");
    EXPECT_TRUE(begun.repaint.targets);
    ASSERT_EQ(begun.targets.size(), 4u);
    EXPECT_EQ(begun.targets[0].state, PointerTarget::next);
    EXPECT_EQ(begun.targets[1].state, PointerTarget::waiting);
    // Targets are squares of a tenth of the screen's width, here 100 px. The third is the bottom
    // right one, so it starts at 1000 - 100 = 900 across and 800 - 100 = 700 down.
    EXPECT_EQ(begun.targets[2].rect.x, 900);
    EXPECT_EQ(begun.targets[2].rect.y, 700);
    EXPECT_EQ(begun.targets[2].rect.width, 100);
    // The third report enters the top-left target.
    EXPECT_FALSE(backend.shown[2].repaint.targets);
    EXPECT_TRUE(backend.shown[3].repaint.targets);
    EXPECT_EQ(backend.shown[3].targets[0].state, PointerTarget::reached);
    EXPECT_EQ(backend.shown[3].targets[1].state, PointerTarget::next);
    EXPECT_EQ(backend.shown[3].progress, "1 of 5 targets");
    // In the bottom-left target the diagonal is asked for, to the top-right one again.
    const ShownWindow& diagonal = backend.shown[1 + 3 + 42 + 34 + 42];
    EXPECT_EQ(diagonal.mainText,
              "Now move the pointer in one straight line from the bottom left square to the top "
              "right one");
    EXPECT_EQ(diagonal.targets[1].state, PointerTarget::next);
    EXPECT_EQ(diagonal.targets[3].state, PointerTarget::reached);

    const FaultCheck check = stages.checks()[0];
    // A step of (21, -17) is the square root of 441 + 289, about 27 px, which is longer than the
    // 20 px steps between the corners and so gives the largest jump.
    EXPECT_EQ(figuresOf(check), (Figures{{"name", "corners"},
                                         {"result", "passed"},
                                         {"reached", "5"},
                                         {"deadAxis", ""},
                                         {"largestJump", "27"},
                                         {"diagonalReports", "40"}}));
    EXPECT_EQ(check.outputLine, "corners: 5 of 5 targets reached, largest jump 27 px");
}

// One way for the diagonal to go wrong after the four corners were reached properly. Figures holds
// just the values that matter to the row; the output line, caption and detail are compared whole.
struct CornerEnd {
    const char* name;
    std::vector<StagedAction> diagonal;
    Figures figures;
    const char* line;
    const char* caption;
    const char* detail;
};

// The parameter comes in through WithParamInterface because TrackingStages already derives from
// ::testing::Test; TestWithParam would bring in that base a second time.
class CornerFailures : public TrackingStages, public ::testing::WithParamInterface<CornerEnd> {};

void PrintTo(const CornerEnd& row, std::ostream* out) {
    *out << row.name;
}

// Escape ends the stage with its figures; the first of its faults is the failure.
TEST_P(CornerFailures, EscapeEndsTheStageWithItsFault) {
    const CornerEnd& row = GetParam();
    backend.script = {tickAt(1000)};
    append(backend.script, fourCorners(1100));
    append(backend.script, row.diagonal);
    backend.script.push_back(escapeKey());
    // Three seconds of stillness are asked for as well, so that a stage is left waiting behind the
    // corners when Escape comes.
    EXPECT_EQ(run(true, 3, false), 1);
    const std::vector<FaultCheck> checks = stages.checks();
    Figures figures = figuresOf(checks[0]);
    // Only the figures the row names are compared, so a change in another figure, such as
    // diagonalReports, does not fail here.
    for (const auto& [name, value] : row.figures) {
        EXPECT_EQ(figures[name], value) << name;
    }
    EXPECT_EQ(checks[0].outputLine, row.line);
    EXPECT_EQ(checks[0].failureCaption, row.caption);
    EXPECT_EQ(checks[0].failureDetail, row.detail);
    // The still stage after it never ran.
    EXPECT_EQ(checks[1].outputLine, "still: not run");
    EXPECT_EQ(checks[1].failureDetail, "left alone 0 of 3 s, errorCode=72022");
}

// The rows also fix which fault is told first. DeadY ends at (920, 730) with a target missing as
// well, yet the dead axis is the failure. Jump reaches all five targets but moves by (820, -680),
// about 1065 px, against a limit of 250. NotReached stops at (290, 560) after ten reports, enough
// to judge the axes, and both moved.
INSTANTIATE_TEST_SUITE_P(
    Ends, CornerFailures,
    ::testing::Values(
        CornerEnd{"DeadY",
                  walk(2700, 80, 730, 21, 0, 40),
                  {{"result", "failed"}, {"reached", "4"}, {"deadAxis", "y"}},
                  "corners: 4 of 5 targets reached, largest jump 21 px, y axis dead in 40 of 40 "
                  "reports of the diagonal",
                  "pointer axis dead",
                  "the y axis did not move in 40 of 40 reports of the diagonal, errorCode=72018"},
        // One report straight into the last target: reached, but it jumped.
        CornerEnd{"Jump",
                  walk(2700, 80, 730, 820, -680, 1),
                  {{"result", "failed"}, {"reached", "5"}, {"largestJump", "1065"}},
                  "corners: 5 of 5 targets reached, largest jump 1065 px",
                  "pointer jumped",
                  "one report moved the pointer 1065 px, more than a quarter of the screen "
                  "width, errorCode=72019"},
        CornerEnd{"NotReached",
                  walk(2700, 80, 730, 21, -17, 10),
                  {{"result", "failed"}, {"reached", "4"}, {"deadAxis", ""}},
                  "corners: 4 of 5 targets reached, largest jump 27 px",
                  "pointer targets not reached",
                  "reached 4 of 5 targets, errorCode=72020"}));

TEST_F(TrackingStages, StillStageMeasuresAfterTheHandHasLeft) {
    // Begins at 1000; the hand leaving at 1200 is not measured; two seconds from 1500.
    backend.script = {tickAt(1000), motionReport(1200, 30, 10), tickAt(1500), tickAt(2000)};
    backend.script.push_back(tickAt(2500));
    backend.script.push_back(tickAt(3000));
    backend.script.push_back(tickAt(3500));
    EXPECT_EQ(run(false, 2, false), 1);
    EXPECT_TRUE(backend.closedDuringScript);
    EXPECT_EQ(backend.shown[0].mainText,
              "Take your hand off the mouse and leave it still for 2 seconds");
    EXPECT_EQ(backend.shown[0].progress, "0 of 2 s");
    // Progress counts from the end of the 500 ms settle, not from the start of the stage: 2500 -
    // 1500 is one second.
    EXPECT_EQ(backend.shown[4].progress, "1 of 2 s");  // at 2500
    const FaultCheck check = stages.checks()[0];
    EXPECT_EQ(figuresOf(check), (Figures{{"name", "still"},
                                         {"result", "passed"},
                                         {"seconds", "2"},
                                         {"reports", "0"},
                                         {"counts", "0"}}));
    EXPECT_EQ(check.outputLine, "still: 0 motion reports, 0 counts in 2 of 2 s");
}

TEST_F(TrackingStages, SmallMotionWhileStillIsDrift) {
    backend.script = {tickAt(1000), tickAt(1500), motionReport(1800, 1, 0),
                      motionReport(2600, 0, -2), tickAt(3000)};
    EXPECT_EQ(run(false, 2, false), 1);
    const FaultCheck check = stages.checks()[0];
    // Counts add up the sizes of the moves on both axes, 1 + 2 = 3. Signs are dropped, so a
    // pointer that trembles back and forth cannot cancel out to zero.
    EXPECT_EQ(figuresOf(check)["counts"], "3");
    EXPECT_EQ(check.outputLine, "still: 2 motion reports, 3 counts in 2 of 2 s");
    EXPECT_EQ(check.failureCaption, "pointer drifts");
    EXPECT_EQ(check.failureDetail,
              "2 motion reports with 3 counts while the mouse was left alone, errorCode=72021");
}

TEST_F(TrackingStages, ReportRateOverFiveSecondsFromTheFirstReport) {
    backend.script = {tickAt(1000), tickAt(1500)};
    // Reports 8 ms apart from 1600, one 40 ms gap among them.
    uint32_t time = 1600;
    // More reports are scripted than fit into the five seconds, so the measuring time decides the
    // count and not the end of the reports.
    for (int i = 0; i < 640; ++i) {
        backend.script.push_back(motionReport(time, 4, 3));
        // The report with index 300 comes at 4000 and the next at 4040. That one gap is over twice
        // the median of 8 ms, so it counts as a dropout, yet it leaves the median as it is.
        time += i == 300 ? 40 : 8;
        if (i % 60 == 0) {
            backend.script.push_back(tickAt(time));
        }
    }
    backend.script.push_back(tickAt(6600));
    EXPECT_EQ(run(false, 0, true), 1);
    EXPECT_TRUE(backend.closedDuringScript);
    EXPECT_EQ(backend.shown[0].mainText, "Move the mouse in circles for 5 seconds");
    EXPECT_EQ(backend.shown[0].progress, "0 of 5 s");
    const FaultCheck check = stages.checks()[0];
    // The five seconds run from the first report at 1600 up to, but not including, 6600. That
    // holds 301 reports from 1600 to 4000 and 320 from 4040 to 6592, 621 in all. The rate comes
    // from the median, 1000 / 8 = 125, and not from the number of reports.
    EXPECT_EQ(figuresOf(check), (Figures{{"name", "reportRate"},
                                         {"result", "failed"},
                                         {"reports", "621"},
                                         {"medianIntervalMs", "8"},
                                         {"spreadMs", "0"},
                                         {"ratePerSecond", "125"},
                                         {"nearestRate", "125"},
                                         {"dropouts", "1"}}));
    EXPECT_EQ(check.outputLine,
              "report rate: 125 per second (median interval 8 ms, spread 0 ms), nearest standard "
              "rate 125, 1 dropouts");
    EXPECT_EQ(check.failureCaption, "mouse reports dropped out");
    EXPECT_EQ(check.failureDetail,
              "1 gaps longer than twice the median interval of 8 ms (40 ms), errorCode=72023");
}

TEST_F(TrackingStages, ReportRateWithoutMotionIsNotMeasured) {
    // A single report has no interval to another, so there is neither a median nor a rate to give.
    backend.script = {tickAt(1000), motionReport(1100, 1, 1), escapeKey()};
    EXPECT_EQ(run(false, 0, true), 1);
    const FaultCheck check = stages.checks()[0];
    EXPECT_EQ(check.outputLine, "report rate: 1 motion reports, too few to measure");
    EXPECT_EQ(figuresOf(check)["ratePerSecond"], "");
    EXPECT_EQ(check.failureCaption, "report rate not measured");
    EXPECT_EQ(check.failureDetail, "motion for 0 of 5 s, errorCode=72024");
}

// The tracking stages come after the button stages, in the order corners, still, rate.
TEST(TrackingStageOrder, AfterTheButtonStages) {
    // The run is never opened: checks() gives one check for each stage in stage order even before
    // any input, so the names alone show the order. The stages are moved because a unique_ptr
    // cannot be copied.
    std::vector<std::unique_ptr<PointerStage>> all = pointerStages(2, 1, 0, 1);
    for (auto& stage : trackingStages(true, 2, true, kDeviceInterfacePs2)) {
        all.push_back(std::move(stage));
    }
    PointerStageRun run(std::move(all));
    std::vector<std::string> names;
    for (const FaultCheck& check : run.checks()) {
        names.push_back(check.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"clicks", "clicks", "hold", "hold", "wheel",
                                               "corners", "still", "reportRate"}));
}

class SourceCheckInTheWindow : public TrackingStages {
  protected:
    void SetUp() override {
        TrackingStages::SetUp();
        // Gives the window a name for each source id. An id missing here has no name, which the
        // event log test relies on.
        backend.sourceNames = {{StagedBackend::kDeviceUnderTest, {kDeviceName, ""}},
                               {kForeign, {kForeignName, ""}}};
    }

    int runChecked(std::vector<std::unique_ptr<PointerStage>> asked = {}) {
        // The stages must be assigned before checkSource is called, since the assignment replaces
        // the whole run and would drop a source check added earlier. Without an argument there are
        // no stages, and only the panes and the source check remain.
        stages = PointerStageRun(std::move(asked));
        stages.checkSource(std::make_unique<PointerSourceCheck>(std::make_unique<NamedMatch>()));
        return showPointerWindow(backend, &stages);
    }
};

// The window's presses say no device; with the source checked only the device's own reports
// count, and another device's presses in the panes count nothing.
TEST_F(SourceCheckInTheWindow, OnlyTheDeviceUnderTestPassesThePanes) {
    backend.passPanes = true;  // the window's presses, from any device
    for (int i = 0; i < 2; ++i) {
        backend.script.push_back(
            buttonReport(Kind::press, 1000 + i * 200, kPointerButtonLeft, kLeftPane));
        // Makes the press just added a foreign one, as these reports are otherwise the device
        // under test's.
        backend.script.back().input.source = kForeign;
    }
    // The result is 2 here and 1 in the next test, where presses of the device under test itself
    // are counted.
    EXPECT_EQ(runChecked(), 2);
    EXPECT_EQ(backend.shown[0].notice,
              "Input from another device: foreign XTEST pointer is ignored");
    // The notice is painted when the other device first sends input. Its second press changes no
    // text, so the main lines are not painted again.
    EXPECT_TRUE(backend.shown[0].repaint.mainLines);
    EXPECT_FALSE(backend.shown[1].repaint.mainLines);
    const FaultCheck check = stages.sourceCheck()->check(true);
    EXPECT_FALSE(stages.sourceCheck()->deviceSentInput());
    EXPECT_EQ(
        check.figures,
        (FaultCheckFigures{{"device", kDeviceName}, {"presses", "0"}, {"motionReports", "0"}}));
    // Each other device gets one child that sums its reports, so two presses from the same source
    // are one entry with presses 2.
    ASSERT_EQ(check.children.size(), 1u);
    EXPECT_EQ(check.children[0].first, "other");
    EXPECT_EQ(
        check.children[0].second,
        (FaultCheckFigures{{"name", kForeignName}, {"presses", "2"}, {"motionReports", "0"}}));
    EXPECT_EQ(check.outputLine,
              "source: Virtual core XTEST pointer sent no input\n"
              "ignored: foreign XTEST pointer, 2 presses, 0 motion reports");
    EXPECT_EQ(check.failureCaption, "no input from the device under test");
    EXPECT_EQ(check.failureDetail,
              "the device under test sent no input; input came from: foreign XTEST pointer, "
              "errorCode=72017");
}

TEST_F(SourceCheckInTheWindow, DevicePassesWhileAnotherIsIgnoredInEveryStage) {
    backend.passPanes = false;
    // The script holds no button reports, so the 4 presses in the output line below come from the
    // backend passing the panes with reports of the device under test.
    backend.passPanesWithReports = true;
    backend.script = {tickAt(1000), tickAt(1500)};
    // The other device drifts during the still stage; only the device under test is still.
    backend.script.push_back(motionReport(1800, 5, 5, -1, -1, kForeign));
    backend.script.push_back(tickAt(2500));
    backend.script.push_back(tickAt(3000));
    EXPECT_EQ(runChecked(trackingStages(false, 1, false, 0)), 1);
    EXPECT_TRUE(stages.checks()[0].passed) << stages.checks()[0].outputLine;
    const FaultCheck check = stages.sourceCheck()->check(true);
    EXPECT_TRUE(check.passed);
    EXPECT_EQ(check.outputLine,
              "source: Virtual core XTEST pointer, 4 presses, 0 motion reports\n"
              "ignored: foreign XTEST pointer, 0 presses, 1 motion reports");
}

TEST_F(SourceCheckInTheWindow, EventLogNamesEachReportsDeviceAndTime) {
    // Log times are relative to the window's opening: 5120 becomes 120, and a report stamped 4990,
    // before the window opened, becomes -10 instead of wrapping to a huge number.
    backend.openedAt = 5000;
    backend.passPanes = false;
    backend.script = {buttonReport(Kind::press, 5120, kPointerButtonLeft, kLeftPane),
                      motionReport(5130, 3, -1, 400, 300, kForeign), wheelReport(4990, -1)};
    backend.script[2].input.source = 77;  // a device the window never named
    runChecked();
    // Entries stay in the order of arrival, so the wheel report comes last despite its earlier
    // time. Reports of the ignored device are logged too, and each kind writes only its own
    // attributes.
    EXPECT_EQ(eventLogElement(stages).toText(),
              "<eventLog leftOut=\"0\">\n"
              "  <event t=\"120\" source=\"Virtual core XTEST pointer\" kind=\"press\" "
              "button=\"1\"/>\n"
              "  <event t=\"130\" source=\"foreign XTEST pointer\" kind=\"motion\" dx=\"3\" "
              "dy=\"-1\" x=\"400\" y=\"300\"/>\n"
              "  <event t=\"-10\" source=\"\" kind=\"wheel\" step=\"-1\"/>\n"
              "</eventLog>\n");
}

TEST(EventLog, KeepsTheFirstTenThousandAndCountsTheRest) {
    PointerStageRun run;
    // Opening at 0 makes each event's logged time equal to its index, so the last kept entry,
    // 9999, proves that the first events are kept and the newest five are left out.
    run.opened(0);
    for (uint32_t i = 0; i < PointerStageRun::kKeptEvents + 5; ++i) {
        PointerInputEvent event;
        event.kind = PointerInputKind::motion;
        event.time = i;
        event.dx = 1;
        run.input(event);
    }
    const XmlObject log = eventLogElement(run);
    EXPECT_EQ(log.getAttribute("leftOut"), "5");
    ASSERT_EQ(log.children.size(), PointerStageRun::kKeptEvents);
    EXPECT_EQ(log.children.back().getAttribute("t"), "9999");
}

}  // namespace
