/*
 * Turns what the tracking detectors measure into stages for the pointer window: each stage hands
 * input and time to its detector, says when it is done, words the instruction and progress, and
 * ends in a FaultCheck. The corners and still stages need begin before any input, because it
 * replaces a placeholder detector with one that knows the area's size or the start time; the
 * report rate counts from its first report instead. Each check fills its figures and output line
 * whether or not the stage ran, then names at most one fault, chosen by a fixed order of
 * precedence.
 */
#include "mouse/pointer_tracking_stages.h"

#include <string>

#include "mouse/fault_check_texts.h"
#include "text/format_text.h"
#include "text/translator.h"

namespace {

using Kinds = std::vector<FormatArgument>;
constexpr FormatArgument kText = FormatArgument::text;
constexpr FormatArgument kNumber = FormatArgument::decimalNumber;
constexpr FormatArgument kCode = FormatArgument::hexNumber;

// Each fault has a short name, which goes to failCheck, and a code, which is printed in
// hexadecimal at the end of that fault's message. The two are declared in pairs, so a new fault
// needs both.
constexpr const char* kAxisDead = "pointer axis dead";
constexpr unsigned int kAxisDeadCode = 0x72018;
constexpr const char* kJumped = "pointer jumped";
constexpr unsigned int kJumpedCode = 0x72019;
constexpr const char* kTargetsMissed = "pointer targets not reached";
constexpr unsigned int kTargetsMissedCode = 0x72020;
constexpr const char* kDrifts = "pointer drifts";
constexpr unsigned int kDriftsCode = 0x72021;
constexpr const char* kStillIncomplete = "still time not completed";
constexpr unsigned int kStillIncompleteCode = 0x72022;
constexpr const char* kDroppedOut = "mouse reports dropped out";
constexpr unsigned int kDroppedOutCode = 0x72023;
constexpr const char* kRateUnmeasured = "report rate not measured";
constexpr unsigned int kRateUnmeasuredCode = 0x72024;

// Whole seconds for the texts, derived from the detector's own period so that the two cannot drift
// apart: 5000 ms gives 5.
constexpr int kReportRateSeconds = static_cast<int>(kReportRateMilliseconds / 1000);

std::string number(int64_t value) {
    return std::to_string(value);
}

// Both numbers are whole seconds, so 3 and 5 give "3 of 5 s" before translation. The 2 tells
// translatedFormat that the format takes two numbers, and must follow any change to the
// placeholders.
std::string secondsOf(int done, int asked) {
    return formatText(translatedFormat("%d of %d s", kNumber, 2).c_str(), done, asked);
}

// The target due next is tested before the ones already entered, because the top-right target
// comes up twice. With 4 steps done it was reached at step 1 but is due again at step 4, so it
// must show as next; the other order would leave it marked reached and the diagonal without a
// goal. With all 5 steps done nothing is next.
PointerTarget::State targetState(int target, int reached) {
    if (reached < kCornerSteps && cornerTargetOfStep(reached) == target) {
        return PointerTarget::next;
    }
    for (int step = 0; step < reached; ++step) {
        if (cornerTargetOfStep(step) == target) {
            return PointerTarget::reached;
        }
    }
    return PointerTarget::waiting;
}

}  // namespace

// Replaces the detector, so nothing from before the stage counts, neither steps nor the last
// pointer position. The size is kept as well, because view works out the target squares from it at
// each call.
void CornersStage::begin(const PointerStageStart& start) {
    width = start.width;
    height = start.height;
    detector = CornerDetector(width, height);
}

void CornersStage::input(const PointerInputEvent& event) {
    detector.add(event);
}

// Time plays no part here: the stage is done when the last target is entered, and sets no limit of
// its own.
void CornersStage::at(uint32_t) {}

bool CornersStage::done() const {
    return detector.findings().reached >= kCornerSteps;
}

PointerStageView CornersStage::view() const {
    const CornerFindings& found = detector.findings();
    PointerStageView view;
    // The wording changes once 4 of the 5 steps are done, when only the diagonal back to the
    // top-right square is left.
    view.mainText = translate(found.reached < kCornerSteps - 1
                                  ? "Move the pointer into each square in turn: top left, top "
                                    "right, bottom right, bottom left"
                                  : "Now move the pointer in one straight line from the bottom "
                                    "left square to the top right one");
    view.progress = formatText(translatedFormat("%d of %d targets", kNumber, 2).c_str(),
                               found.reached, kCornerSteps);
    // The index in this list is the target number that targetState compares with
    // cornerTargetOfStep, so the order of cornerTargets must be kept.
    const std::vector<PointerPaneRect> rects = cornerTargets(width, height);
    for (size_t i = 0; i < rects.size(); ++i) {
        view.targets.push_back({rects[i], targetState(static_cast<int>(i), found.reached)});
    }
    return view;
}

FaultCheck CornersStage::check(bool ran) const {
    const CornerFindings& found = detector.findings();
    FaultCheck check;
    check.name = "corners";
    // Values that can be -1 for "not measured" go through figureText, while plain counts go
    // through number.
    check.figures = {{"reached", number(found.reached)},
                     {"deadAxis", found.deadAxis},
                     {"largestJump", figureText(found.largestJump)},
                     {"diagonalReports", number(found.diagonalReports)}};
    // With no dead axis this picks the x count, which does no harm because the value is used only
    // where deadAxis is not empty.
    const int stillAlongDeadAxis =
        found.deadAxis == "y" ? found.yStillReports : found.xStillReports;
    if (!ran) {
        check.outputLine = translate("corners: not run");
    } else {
        std::string line =
            formatText(translatedFormat("corners: %d of %d targets reached", kNumber, 2).c_str(),
                       found.reached, kCornerSteps);
        // -1 means that no movement between two positions was seen, so the jump is left out of the
        // line; a jump of 0 is still printed.
        if (found.largestJump >= 0) {
            line += formatText(translatedFormat(", largest jump %d px", kNumber).c_str(),
                               static_cast<int>(found.largestJump));
        }
        if (!found.deadAxis.empty()) {
            line +=
                formatText(translatedFormat(", %s axis dead in %d of %d reports of the diagonal",
                                            Kinds{kText, kNumber, kNumber})
                               .c_str(),
                           found.deadAxis.c_str(), stillAlongDeadAxis, found.diagonalReports);
        }
        check.outputLine = line;
    }
    // The check stays passed unless one branch below fails it. A dead axis hides a jump, and
    // either hides missed targets, so a mouse that could not reach a corner because an axis is
    // dead is reported for the axis. On a screen 1920 wide, a jump counts from more than 1920 / 4
    // = 480 pixels.
    check.passed = true;
    if (!found.deadAxis.empty()) {
        failCheck(check, kAxisDead,
                  formatText(translatedFormat("the %s axis did not move in %d of %d reports of "
                                              "the diagonal, errorCode=%x",
                                              Kinds{kText, kNumber, kNumber, kCode})
                                 .c_str(),
                             found.deadAxis.c_str(), stillAlongDeadAxis, found.diagonalReports,
                             kAxisDeadCode));
    } else if (found.jumped) {
        failCheck(check, kJumped,
                  formatText(translatedFormat("one report moved the pointer %d px, more than a "
                                              "quarter of the screen width, errorCode=%x",
                                              Kinds{kNumber, kCode})
                                 .c_str(),
                             static_cast<int>(found.largestJump), kJumpedCode));
    } else if (!ran || found.reached < kCornerSteps) {
        failCheck(check, kTargetsMissed,
                  formatText(translatedFormat("reached %d of %d targets, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             found.reached, kCornerSteps, kTargetsMissedCode));
    }
    return check;
}

// The start time 0 only fills the detector until begin supplies the real one. The cast comes
// before the multiplication, so the milliseconds are computed unsigned: 10 seconds become 10000.
StillStage::StillStage(int seconds)
    : seconds(seconds), detector(0, static_cast<uint32_t>(seconds) * 1000) {}

// The detector adds the settling time itself, so a stage of 10 seconds begun at time t measures
// from t + 500 to t + 10500 ms.
void StillStage::begin(const PointerStageStart& start) {
    detector = StillDetector(start.now, static_cast<uint32_t>(seconds) * 1000);
}

void StillStage::input(const PointerInputEvent& event) {
    detector.add(event);
}

void StillStage::at(uint32_t now) {
    detector.at(now);
}

bool StillStage::done() const {
    return detector.findings().completed;
}

PointerStageView StillStage::view() const {
    PointerStageView view;
    view.mainText = formatText(
        translatedFormat("Take your hand off the mouse and leave it still for %d seconds", kNumber)
            .c_str(),
        seconds);
    // Rounded down, so 2999 ms still shows as 2 seconds and the full number appears only when the
    // time is really over.
    view.progress = secondsOf(static_cast<int>(detector.findings().measuredMs / 1000), seconds);
    return view;
}

FaultCheck StillStage::check(bool ran) const {
    const StillFindings& found = detector.findings();
    const int measured = static_cast<int>(found.measuredMs / 1000);
    FaultCheck check;
    check.name = "still";
    check.figures = {{"seconds", number(seconds)},
                     {"reports", number(found.reports)},
                     {"counts", number(found.counts)}};
    check.outputLine =
        !ran ? translate("still: not run")
             : formatText(
                   translatedFormat("still: %d motion reports, %d counts in %d of %d s", kNumber, 4)
                       .c_str(),
                   found.reports, static_cast<int>(found.counts), measured, seconds);
    check.passed = true;
    // Motion is judged before completion: a single report while measuring fails the stage as
    // drift, even if the stage was cut short. Only a run without motion can fail for being
    // incomplete.
    if (found.reports > 0) {
        failCheck(check, kDrifts,
                  formatText(translatedFormat("%d motion reports with %d counts while the mouse "
                                              "was left alone, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             found.reports, static_cast<int>(found.counts), kDriftsCode));
    } else if (!ran || !found.completed) {
        failCheck(check, kStillIncomplete,
                  formatText(translatedFormat("left alone %d of %d s, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             measured, seconds, kStillIncompleteCode));
    }
    return check;
}

// This stage has no begin of its own, since the detector takes its start from the first motion
// report and needs no start time.
ReportRateStage::ReportRateStage(std::vector<int> standardRates)
    : detector(std::move(standardRates)) {}

void ReportRateStage::input(const PointerInputEvent& event) {
    detector.add(event);
}

void ReportRateStage::at(uint32_t now) {
    detector.at(now);
}

bool ReportRateStage::done() const {
    return detector.findings().completed;
}

PointerStageView ReportRateStage::view() const {
    PointerStageView view;
    view.mainText =
        formatText(translatedFormat("Move the mouse in circles for %d seconds", kNumber).c_str(),
                   kReportRateSeconds);
    view.progress =
        secondsOf(static_cast<int>(detector.findings().measuredMs / 1000), kReportRateSeconds);
    return view;
}

FaultCheck ReportRateStage::check(bool ran) const {
    // The findings come back by value here, so one copy is taken and used for the figures, the
    // line and the verdict alike.
    const ReportRateFindings found = detector.findings();
    FaultCheck check;
    check.name = "reportRate";
    check.figures = {{"reports", number(found.reports)},
                     {"medianIntervalMs", figureText(found.medianIntervalMs)},
                     {"spreadMs", figureText(found.spreadMs)},
                     {"ratePerSecond", figureText(found.ratePerSecond)},
                     {"nearestRate", figureText(found.nearestRate)},
                     {"dropouts", number(found.dropouts)}};
    // The median is -1 with fewer than two reports, as one report has no interval. The rate,
    // spread and nearest rate have no meaning then, so the line gives only the number of reports.
    if (!ran) {
        check.outputLine = translate("report rate: not run");
    } else if (found.medianIntervalMs < 0) {
        check.outputLine = formatText(
            translatedFormat("report rate: %d motion reports, too few to measure", kNumber).c_str(),
            found.reports);
    } else {
        check.outputLine = formatText(
            translatedFormat("report rate: %d per second (median interval %d ms, "
                             "spread %d ms), nearest standard rate %d, %d dropouts",
                             kNumber, 5)
                .c_str(),
            static_cast<int>(found.ratePerSecond), static_cast<int>(found.medianIntervalMs),
            static_cast<int>(found.spreadMs), static_cast<int>(found.nearestRate), found.dropouts);
    }
    check.passed = true;
    // Dropouts are reported even when the measurement did not finish. With a median of 8 ms, a gap
    // counts only above 2 x 8 = 16 ms; the message lists the gaps found.
    if (found.dropouts > 0) {
        failCheck(check, kDroppedOut,
                  formatText(translatedFormat("%d gaps longer than twice the median interval of "
                                              "%d ms (%s), errorCode=%x",
                                              Kinds{kNumber, kNumber, kText, kCode})
                                 .c_str(),
                             found.dropouts, static_cast<int>(found.medianIntervalMs),
                             millisecondsList(found.dropoutGaps).c_str(), kDroppedOutCode));
    } else if (!ran || !found.completed) {
        failCheck(check, kRateUnmeasured,
                  formatText(translatedFormat("motion for %d of %d s, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             static_cast<int>(found.measuredMs / 1000), kReportRateSeconds,
                             kRateUnmeasuredCode));
    }
    return check;
}

// The order of the blocks is the order in which the stages run. A stillSeconds of 0 or less leaves
// that stage out, and the list is empty when nothing is asked for. The caller owns the stages.
std::vector<std::unique_ptr<PointerStage>> trackingStages(bool corners, int stillSeconds,
                                                          bool reportRate,
                                                          uint32_t deviceInterface) {
    std::vector<std::unique_ptr<PointerStage>> stages;
    if (corners) {
        stages.push_back(std::make_unique<CornersStage>());
    }
    if (stillSeconds > 0) {
        stages.push_back(std::make_unique<StillStage>(stillSeconds));
    }
    if (reportRate) {
        stages.push_back(std::make_unique<ReportRateStage>(standardReportRates(deviceInterface)));
    }
    return stages;
}
