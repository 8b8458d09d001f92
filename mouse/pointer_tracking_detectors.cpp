/*
 * Judges pointer tracking from the reports: the way through the corner targets, movement while the
 * mouse should lie still, and the rate at which reports arrive. Each detector takes reports
 * through add; the still and rate detectors also need at, which tells them how much of their
 * measuring time has passed. Times are compared as signed differences, so a clock that wraps in
 * the middle does no harm. The static of functions get the same findings by replaying a recorded
 * list.
 */
#include "mouse/pointer_tracking_detectors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "mouse/pointer_event_replay.h"
#include "platform/pointing_device_class.h"

namespace {

constexpr int kTopLeft = 0;
constexpr int kTopRight = 1;
constexpr int kBottomRight = 2;
constexpr int kBottomLeft = 3;
constexpr int kStepOrder[kCornerSteps] = {kTopLeft, kTopRight, kBottomRight, kBottomLeft,
                                          kTopRight};
// The diagonal is the last step: from the bottom-left target to the top-right one.
constexpr int kDiagonalStep = kCornerSteps - 1;

bool isMotion(const PointerInputEvent& event) {
    return event.kind == PointerInputKind::motion;
}

bool moved(const PointerInputEvent& event) {
    return isMotion(event) && (event.dx != 0 || event.dy != 0);
}

bool inside(const PointerPaneRect& rect, int x, int y) {
    // The right and bottom edges lie outside: a rect at 0 with width 80 holds x from 0 to 79.
    return x >= rect.x && x < rect.x + rect.width && y >= rect.y && y < rect.y + rect.height;
}

// From `from` to `to` on the wrapping clock, negative when `to` comes first.
int64_t signedBetween(uint32_t from, uint32_t to) {
    return static_cast<int32_t>(pointerMillisecondsBetween(from, to));
}

const std::vector<int> kUsbRates = {125, 250, 500, 1000};
const std::vector<int> kPs2Rates = {10, 20, 40, 60, 80, 100, 200};

}  // namespace

std::vector<PointerPaneRect> cornerTargets(int width, int height) {
    // Targets are squares a tenth of the width, 80 for a width of 800. A width below 10 gives no
    // side and thus no targets, which add has to allow for. The list must keep the order of the
    // corner constants, as they index it.
    const int side = width / 10;
    if (side <= 0 || height < side) {
        return {};
    }
    return {{0, 0, side, side},
            {width - side, 0, side, side},
            {width - side, height - side, side, side},
            {0, height - side, side, side}};
}

int cornerTargetOfStep(int step) {
    return step >= 0 && step < kCornerSteps ? kStepOrder[step] : -1;
}

CornerDetector::CornerDetector(int width, int height)
    : width(width), targets(cornerTargets(width, height)) {}

void CornerDetector::add(const PointerInputEvent& event) {
    if (!isMotion(event)) {
        return;
    }
    // Judged before the position below moves the step on, so the report that arrives in the last
    // target still belongs to the diagonal, while the one that reached the bottom-left target does
    // not.
    if (found.reached == kDiagonalStep && moved(event)) {
        ++found.diagonalReports;
        found.xStillReports += event.dx == 0 ? 1 : 0;
        found.yStillReports += event.dy == 0 ? 1 : 0;
        judgeAxes();
    }
    if (!event.positioned) {
        return;
    }
    // The first position has nothing to be measured from, so it cannot count as a jump.
    if (placed) {
        const double length = std::hypot(event.x - lastX, event.y - lastY);
        const int64_t jump = std::llround(length);
        found.largestJump = std::max(found.largestJump, jump);
        found.jumped = found.jumped || jump * kJumpWidthDivisor > width;
    }
    placed = true;
    lastX = event.x;
    lastY = event.y;
    if (found.reached < kCornerSteps && !targets.empty() &&
        inside(targets[cornerTargetOfStep(found.reached)], event.x, event.y)) {
        ++found.reached;
    }
}

// Judged anew after each diagonal report, so an axis named early is cleared again once it moves
// often enough.
void CornerDetector::judgeAxes() {
    found.deadAxis.clear();
    const int reports = found.diagonalReports;
    if (reports < kDeadAxisMinimumReports) {
        return;
    }
    if (found.yStillReports * 100 > kDeadAxisPercent * reports) {
        found.deadAxis = "y";
    } else if (found.xStillReports * 100 > kDeadAxisPercent * reports) {
        found.deadAxis = "x";
    }
}

CornerFindings CornerDetector::of(int width, int height,
                                  const std::vector<PointerInputEvent>& events) {
    return replayedFindings(CornerDetector(width, height), events);
}

void StillDetector::add(const PointerInputEvent& event) {
    if (!moved(event)) {
        return;
    }
    const int64_t since = signedBetween(start, event.time);
    // The end is exclusive, so the window spans exactly measureMs after the settling time.
    if (since < kStillSettleMilliseconds || since >= kStillSettleMilliseconds + measureMs) {
        return;
    }
    ++found.reports;
    found.counts += std::abs(event.dx) + std::abs(event.dy);
}

void StillDetector::at(uint32_t now) {
    const int64_t measured = signedBetween(start, now) - kStillSettleMilliseconds;
    found.measuredMs = static_cast<uint32_t>(std::clamp<int64_t>(measured, 0, measureMs));
    // Once set it stays set, even if an earlier time is passed in later.
    found.completed = found.completed || measured >= measureMs;
}

StillFindings StillDetector::of(uint32_t start, uint32_t measureMs,
                                const std::vector<PointerInputEvent>& events, uint32_t end) {
    return replayedFindings(StillDetector(start, measureMs), events, end);
}

void ReportRateDetector::add(const PointerInputEvent& event) {
    if (!moved(event)) {
        return;
    }
    // The window starts at the first movement, not at the start of the stage, so time spent
    // waiting for the user does not lower the rate.
    if (!times.empty() &&
        signedBetween(times.front(), event.time) >= static_cast<int64_t>(kReportRateMilliseconds)) {
        return;
    }
    times.push_back(event.time);
}

void ReportRateDetector::at(uint32_t now) {
    if (times.empty()) {
        return;
    }
    const int64_t since = signedBetween(times.front(), now);
    measuredMs = static_cast<uint32_t>(std::clamp<int64_t>(since, 0, kReportRateMilliseconds));
    completed = completed || since >= static_cast<int64_t>(kReportRateMilliseconds);
}

ReportRateFindings ReportRateDetector::findings() const {
    ReportRateFindings found;
    found.reports = static_cast<int>(times.size());
    found.completed = completed;
    found.measuredMs = measuredMs;
    // A single report has no interval, so the other figures keep their defaults.
    if (times.size() < 2) {
        return found;
    }
    std::vector<uint32_t> intervals;
    intervals.reserve(times.size() - 1);
    for (size_t i = 1; i < times.size(); ++i) {
        intervals.push_back(pointerMillisecondsBetween(times[i - 1], times[i]));
    }
    std::vector<uint32_t> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    // Positions count from the last index: 9 intervals give last = 8, the median at 4 and the
    // quartiles at 2 and 6. An even number takes the lower of the two middle values.
    const size_t last = sorted.size() - 1;
    found.medianIntervalMs = sorted[last / 2];
    found.spreadMs = sorted[last * 3 / 4] - sorted[last / 4];
    // Millisecond times tell no interval below one millisecond.
    const int64_t median = std::max<int64_t>(found.medianIntervalMs, 1);
    // Adding half the divisor rounds to the nearest: a median of 7 ms gives 1003 / 7 = 143.
    found.ratePerSecond = (1000 + median / 2) / median;
    for (int rate : standardRates) {
        // On a tie the earlier rate stays, which is the lower one in an ascending list.
        if (found.nearestRate < 0 || std::llabs(rate - found.ratePerSecond) <
                                         std::llabs(found.nearestRate - found.ratePerSecond)) {
            found.nearestRate = rate;
        }
    }
    // Goes through the unsorted intervals, so the gaps are listed in the order they happened.
    for (uint32_t interval : intervals) {
        if (interval > kDropoutMedians * median) {
            ++found.dropouts;
            found.dropoutGaps.push_back(interval);
        }
    }
    return found;
}

ReportRateFindings ReportRateDetector::of(std::vector<int> standardRates,
                                          const std::vector<PointerInputEvent>& events,
                                          uint32_t end) {
    return replayedFindings(ReportRateDetector(std::move(standardRates)), events, end);
}

std::vector<int> standardReportRates(uint32_t deviceInterface) {
    if (deviceInterface == kDeviceInterfaceUsb) {
        return kUsbRates;
    }
    if (deviceInterface == kDeviceInterfacePs2) {
        return kPs2Rates;
    }
    // Any other interface may be matched against either set; sorting keeps the list ascending, as
    // the two single sets are.
    std::vector<int> both = kUsbRates;
    both.insert(both.end(), kPs2Rates.begin(), kPs2Rates.end());
    std::sort(both.begin(), both.end());
    return both;
}
