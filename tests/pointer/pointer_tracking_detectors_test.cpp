// The tracking detectors on tables of timed motion reports: the figures the notes name (125
// per second for reports 8 ms apart, a dropout for one 40 ms gap, a dead axis, drift, a jump),
// each beside a clean row, at the thresholds' edges and on a clock that wraps.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mouse/pointer_tracking_detectors.h"
#include "platform/pointing_device_class.h"

namespace {

using Events = std::vector<PointerInputEvent>;

constexpr int kWidth = 1000;
constexpr int kHeight = 800;
constexpr uint32_t kWrapStart = 0xfffff000u;  // 4096 ms before the clock wraps

PointerInputEvent motion(uint32_t time, int dx, int dy) {
    PointerInputEvent event;
    event.time = time;
    event.kind = PointerInputKind::motion;
    event.dx = dx;
    event.dy = dy;
    return event;
}

PointerInputEvent motionTo(uint32_t time, int x, int y, int dx = 1, int dy = 1) {
    PointerInputEvent event = motion(time, dx, dy);
    event.positioned = true;
    event.x = x;
    event.y = y;
    return event;
}

// Reports `every` ms apart from `start`, with the gaps given (index of the interval, length)
// instead of the usual one.
Events reportsEvery(uint32_t start, int count, uint32_t every,
                    std::vector<std::pair<int, uint32_t>> gaps = {}) {
    Events events;
    uint32_t time = start;
    for (int i = 0; i < count; ++i) {
        events.push_back(motion(time, 3, -2));
        uint32_t interval = every;
        for (const auto& [index, length] : gaps) {
            interval = index == i ? length : interval;
        }
        time += interval;
    }
    return events;
}

struct RateRow {
    const char* name;
    Events events;
    uint32_t deviceInterface;
    int64_t median;
    int64_t spread;
    int64_t rate;
    int64_t nearest;
    int dropouts;
    std::vector<uint32_t> gaps;
};

void PrintTo(const RateRow& row, std::ostream* out) {
    *out << row.name;
}

// 200 reports as the X server timed XTEST's 8 ms apart: 174 x 8, 22 x 9, 1 x 10, 2 x 12.
Events measuredUnderXvfb(uint32_t start) {
    Events events;
    uint32_t time = start;
    std::vector<uint32_t> intervals(174, 8);
    intervals.insert(intervals.begin() + 50, 22, 9);
    intervals.insert(intervals.begin() + 100, 1, 10);
    intervals.insert(intervals.begin() + 150, 2, 12);
    events.push_back(motion(time, 1, 1));
    for (uint32_t interval : intervals) {
        time += interval;
        events.push_back(motion(time, 1, 1));
    }
    return events;
}

class ReportRate : public ::testing::TestWithParam<RateRow> {};

TEST_P(ReportRate, MedianRateNearestStandardRateAndDropouts) {
    const RateRow& row = GetParam();
    for (uint32_t offset : {0u, kWrapStart}) {
        Events events = row.events;
        for (PointerInputEvent& event : events) {
            event.time += offset;
        }
        const ReportRateFindings found =
            ReportRateDetector::of(standardReportRates(row.deviceInterface), events,
                                   events.empty() ? offset : events.front().time + 5000);
        EXPECT_EQ(found.medianIntervalMs, row.median) << offset;
        EXPECT_EQ(found.spreadMs, row.spread) << offset;
        EXPECT_EQ(found.ratePerSecond, row.rate) << offset;
        EXPECT_EQ(found.nearestRate, row.nearest) << offset;
        EXPECT_EQ(found.dropouts, row.dropouts) << offset;
        EXPECT_EQ(found.dropoutGaps, row.gaps) << offset;
        EXPECT_EQ(found.completed, !events.empty()) << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ReportRate,
    ::testing::Values(
        RateRow{"UsbAt125", reportsEvery(1000, 300, 8), kDeviceInterfaceUsb, 8, 0, 125, 125, 0, {}},
        RateRow{"OneGapOf40IsADropout",
                reportsEvery(1000, 300, 8, {{100, 40}}),
                kDeviceInterfaceUsb,
                8,
                0,
                125,
                125,
                1,
                {40}},
        // Twice the median is still no dropout; one more millisecond is.
        RateRow{"GapOfTwiceTheMedianIsNone",
                reportsEvery(1000, 300, 8, {{100, 16}}),
                kDeviceInterfaceUsb,
                8,
                0,
                125,
                125,
                0,
                {}},
        RateRow{"GapJustOverTwiceTheMedian",
                reportsEvery(1000, 300, 8, {{100, 17}}),
                kDeviceInterfaceUsb,
                8,
                0,
                125,
                125,
                1,
                {17}},
        RateRow{"XvfbJitterStays125",
                measuredUnderXvfb(1000),
                kDeviceInterfaceUsb,
                8,
                0,
                125,
                125,
                0,
                {}},
        RateRow{"UsbAt250", reportsEvery(1000, 600, 4), kDeviceInterfaceUsb, 4, 0, 250, 250, 0, {}},
        RateRow{
            "UsbAt1000", reportsEvery(1000, 2000, 1), kDeviceInterfaceUsb, 1, 0, 1000, 1000, 0, {}},
        // Millisecond times tell nothing faster than 1000 per second.
        RateRow{"FasterThanTheClockTells",
                reportsEvery(1000, 2000, 0),
                kDeviceInterfaceUsb,
                0,
                0,
                1000,
                1000,
                0,
                {}},
        RateRow{
            "Ps2At100", reportsEvery(1000, 100, 10), kDeviceInterfacePs2, 10, 0, 100, 100, 0, {}},
        // 1000 / 7 = 143: of PS/2's rates 100 is nearest (200 is 57 away), of all 125.
        RateRow{"Ps2NearestOfItsOwnRates",
                reportsEvery(1000, 100, 7),
                kDeviceInterfacePs2,
                7,
                0,
                143,
                100,
                0,
                {}},
        RateRow{"UnknownInterfaceTakesBothLists",
                reportsEvery(1000, 100, 7),
                kDeviceInterfaceOther,
                7,
                0,
                143,
                125,
                0,
                {}},
        RateRow{"SpreadFromQuartileToQuartile",
                reportsEvery(1000, 9, 8, {{0, 4}, {1, 6}, {6, 10}, {7, 12}}),
                kDeviceInterfaceUsb,
                8,
                2,
                125,
                125,
                0,
                {}},
        RateRow{"OneReportMeasuresNothing",
                {motion(1000, 1, 0)},
                kDeviceInterfaceUsb,
                -1,
                -1,
                -1,
                -1,
                0,
                {}}));

TEST(ReportRateWindow, FiveSecondsFromTheFirstReportOnly) {
    ReportRateDetector detector(standardReportRates(kDeviceInterfaceUsb));
    // A report without motion is no report of the mouse moving.
    detector.add(motion(900, 0, 0));
    for (const PointerInputEvent& event : reportsEvery(1000, 627, 8, {{625, 100}})) {
        detector.add(event);
    }
    detector.at(5999);
    EXPECT_FALSE(detector.findings().completed);
    EXPECT_EQ(detector.findings().measuredMs, 4999u);
    detector.at(6000);
    const ReportRateFindings found = detector.findings();
    EXPECT_TRUE(found.completed);
    // Reports from 1000 to 5992 ms: 625 of them; the gap after 6000 ms is not measured.
    EXPECT_EQ(found.reports, 625);
    EXPECT_EQ(found.dropouts, 0);
}

struct CornerRow {
    const char* name;
    Events events;
    int reached;
    std::string deadAxis;
    int64_t largestJump;
    bool jumped;
};

void PrintTo(const CornerRow& row, std::ostream* out) {
    *out << row.name;
}

// `steps` reports 8 ms apart from `start`, each moving the pointer by (dx, dy) from (x, y);
// with a dead axis the reports' own counts along it stay 0 and so does the pointer.
Events walk(uint32_t start, int x, int y, int dx, int dy, int steps) {
    Events events;
    for (int i = 1; i <= steps; ++i) {
        events.push_back(
            motionTo(start + static_cast<uint32_t>(i) * 8, x + dx * i, y + dy * i, dx, dy));
    }
    return events;
}

Events joined(std::vector<Events> parts) {
    Events all;
    for (const Events& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Through the four corners of a 1000 x 800 screen (targets of 100 px) in steps of 20 px,
// each target entered by the last report of its walk, ending at (80, 730) in the bottom-left
// one.
Events fourCorners() {
    return joined({walk(0, 140, 50, -20, 0, 3), walk(100, 80, 50, 20, 0, 42),
                   walk(500, 920, 50, 0, 20, 34), walk(900, 920, 730, -20, 0, 42)});
}

class Corners : public ::testing::TestWithParam<CornerRow> {};

TEST_P(Corners, TargetsDeadAxisAndJumps) {
    const CornerRow& row = GetParam();
    const CornerFindings found = CornerDetector::of(kWidth, kHeight, row.events);
    EXPECT_EQ(found.reached, row.reached);
    EXPECT_EQ(found.deadAxis, row.deadAxis);
    EXPECT_EQ(found.largestJump, row.largestJump);
    EXPECT_EQ(found.jumped, row.jumped);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Corners,
    ::testing::Values(
        // The diagonal: 40 reports of (21, -17), 27 px each, into the top-right target.
        CornerRow{"CleanRunReachesAllFive",
                  joined({fourCorners(), walk(2000, 80, 730, 21, -17, 40)}), 5, "", 27, false},
        // The diagonal's reports move x alone: y is dead, and the top-right target is never
        // reached again.
        CornerRow{"XOnlyDiagonalHasADeadY", joined({fourCorners(), walk(2000, 80, 730, 21, 0, 40)}),
                  4, "y", 21, false},
        CornerRow{"YOnlyDiagonalHasADeadX",
                  joined({fourCorners(), walk(2000, 80, 730, 0, -17, 40)}), 4, "x", 20, false},
        // Nine reports say nothing about an axis; ten do.
        CornerRow{"TooFewReportsForAnAxis", joined({fourCorners(), walk(2000, 80, 730, 20, 0, 9)}),
                  4, "", 20, false},
        CornerRow{"TenReportsAreEnough", joined({fourCorners(), walk(2000, 80, 730, 20, 0, 10)}), 4,
                  "y", 20, false},
        // 9 of 10 reports without y motion is 90 %, not more: no dead axis; 10 of 11 is.
        CornerRow{"NinetyPercentIsNotDead",
                  joined({fourCorners(), walk(2000, 80, 730, 20, 0, 9),
                          walk(2100, 260, 730, 10, -10, 1)}),
                  4, "", 20, false},
        CornerRow{"OverNinetyPercentIsDead",
                  joined({fourCorners(), walk(2000, 80, 730, 20, 0, 10),
                          walk(2100, 280, 730, 10, -10, 1)}),
                  4, "y", 20, false},
        // A quarter of the 1000 px width in one report is no jump; 251 px is.
        CornerRow{"QuarterOfTheWidthIsNoJump",
                  joined({walk(0, 100, 400, 10, 0, 1), walk(100, 110, 400, 250, 0, 1)}), 0, "", 250,
                  false},
        CornerRow{"OneHugeReportJumps",
                  joined({walk(0, 100, 400, 10, 0, 1), walk(100, 110, 400, 251, 0, 1)}), 0, "", 251,
                  true},
        // The length of the move, not of one axis: 180 across and 240 down is 300.
        CornerRow{"DiagonalJumpIsItsLength",
                  joined({walk(0, 100, 100, 10, 0, 1), walk(100, 110, 100, 180, 240, 1)}), 0, "",
                  300, true},
        // Targets count in their order only: the top-right one first counts nothing.
        CornerRow{"TargetsOutOfOrderCountNothing",
                  joined({walk(0, 500, 50, 20, 0, 22), walk(400, 940, 50, 0, 20, 34)}), 0, "", 20,
                  false},
        CornerRow{"ReportsWithoutPositionMoveNothing",
                  {motion(0, 5, 5), motion(8, 900, 0), motion(16, 0, 700)},
                  0,
                  "",
                  -1,
                  false}));

struct StillRow {
    const char* name;
    Events events;
    int reports;
    int64_t counts;
};

void PrintTo(const StillRow& row, std::ostream* out) {
    *out << row.name;
}

class Still : public ::testing::TestWithParam<StillRow> {};

// The stage begins at 1000; two seconds are measured from 1500 to 3500.
TEST_P(Still, AnyMotionAfterTheSettleIsDrift) {
    const StillRow& row = GetParam();
    for (uint32_t offset : {0u, kWrapStart}) {
        Events events = row.events;
        for (PointerInputEvent& event : events) {
            event.time += offset;
        }
        const StillFindings found = StillDetector::of(1000 + offset, 2000, events, 3500 + offset);
        EXPECT_EQ(found.reports, row.reports) << offset;
        EXPECT_EQ(found.counts, row.counts) << offset;
        EXPECT_TRUE(found.completed) << offset;
        EXPECT_EQ(found.measuredMs, 2000u) << offset;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, Still,
    ::testing::Values(
        StillRow{"NothingIsStill", {}, 0, 0},
        StillRow{"TheHandLeavingIsNotMeasured", {motion(1000, 40, 30), motion(1499, -3, 2)}, 0, 0},
        StillRow{"SmallMotionAfterTheSettleIsDrift",
                 {motion(1500, 1, 0), motion(2500, 0, -1), motion(3499, 2, 1)},
                 3,
                 5},
        StillRow{"AfterTheTimeNothingCounts", {motion(3500, 7, 7)}, 0, 0},
        StillRow{"ReportsWithoutMotionAreNone", {motion(2000, 0, 0)}, 0, 0}));

TEST(StillTime, CompletesAfterTheSettleAndTheSecondsAsked) {
    StillDetector detector(1000, 3000);
    detector.at(1200);
    EXPECT_EQ(detector.findings().measuredMs, 0u);
    detector.at(4499);
    EXPECT_FALSE(detector.findings().completed);
    EXPECT_EQ(detector.findings().measuredMs, 2999u);
    detector.at(4500);
    EXPECT_TRUE(detector.findings().completed);
    // A clock estimate that lags the stage's start measures nothing yet.
    StillDetector lagging(1000, 3000);
    lagging.at(990);
    EXPECT_EQ(lagging.findings().measuredMs, 0u);
    EXPECT_FALSE(lagging.findings().completed);
}

TEST(CornerTargetLayout, TenthOfTheWidthInEachCornerInTheirOrder) {
    const std::vector<PointerPaneRect> targets = cornerTargets(1024, 768);
    ASSERT_EQ(targets.size(), 4u);
    const int expected[4][4] = {
        {0, 0, 102, 102}, {922, 0, 102, 102}, {922, 666, 102, 102}, {0, 666, 102, 102}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(targets[i].x, expected[i][0]) << i;
        EXPECT_EQ(targets[i].y, expected[i][1]) << i;
        EXPECT_EQ(targets[i].width, expected[i][2]) << i;
        EXPECT_EQ(targets[i].height, expected[i][3]) << i;
    }
    const int order[kCornerSteps] = {0, 1, 2, 3, 1};
    for (int step = 0; step < kCornerSteps; ++step) {
        EXPECT_EQ(cornerTargetOfStep(step), order[step]) << step;
    }
    EXPECT_TRUE(cornerTargets(0, 0).empty());
}

}  // namespace
