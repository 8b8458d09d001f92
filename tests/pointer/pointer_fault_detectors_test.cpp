// The fault detectors on tables of timed reports: every fault beside a clean row, at the
// thresholds' edges.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mouse/pointer_fault_detectors.h"

namespace {

using Events = std::vector<PointerInputEvent>;

PointerInputEvent press(uint32_t time, int button = kPointerButtonLeft) {
    PointerInputEvent event;
    event.time = time;
    event.kind = PointerInputKind::press;
    event.button = button;
    return event;
}

PointerInputEvent release(uint32_t time, int button = kPointerButtonLeft) {
    PointerInputEvent event = press(time, button);
    event.kind = PointerInputKind::release;
    return event;
}

PointerInputEvent wheel(uint32_t time, int step) {
    PointerInputEvent event;
    event.time = time;
    event.kind = PointerInputKind::wheel;
    event.step = step;
    return event;
}

// The same reports on a clock that wraps in the middle of them.
Events wrapped(Events events) {
    for (PointerInputEvent& event : events) {
        event.time += 0xffffff00u;
    }
    return events;
}

struct ClickRow {
    const char* name;
    Events events;
    int clicks;
    int bounced;
    std::vector<uint32_t> gaps;
    int fastRepeats;
    int64_t fastest;
};

void PrintTo(const ClickRow& row, std::ostream* out) {
    *out << row.name;
}

class ClickDetection : public ::testing::TestWithParam<ClickRow> {};

TEST_P(ClickDetection, CountsClicksBouncesAndRepeats) {
    const ClickRow& row = GetParam();
    for (const Events& events : {row.events, wrapped(row.events)}) {
        const ClickFindings found = ClickDetector::of(kPointerButtonLeft, events);
        EXPECT_EQ(found.clicks, row.clicks);
        EXPECT_EQ(found.bounced, row.bounced);
        EXPECT_EQ(found.bounceGaps, row.gaps);
        EXPECT_EQ(found.fastRepeats, row.fastRepeats);
        EXPECT_EQ(found.fastestRepeatMs, row.fastest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ClickDetection,
    ::testing::Values(
        // A press 24 ms after the release is the same click bouncing; 26 ms is a new click.
        ClickRow{
            "BounceAt24", {press(0), release(150), press(174), release(200)}, 1, 1, {24}, 0, -1},
        ClickRow{"ClickAt26", {press(0), release(150), press(176), release(200)}, 2, 0, {}, 0, 176},
        // Press to press under 80 ms is reported, not a fault.
        ClickRow{
            "FastRepeatAt79", {press(0), release(40), press(79), release(120)}, 2, 0, {}, 1, 79},
        ClickRow{"RepeatAt81", {press(0), release(40), press(81), release(120)}, 2, 0, {}, 0, 81},
        // A chattering switch: every contact measured from the release before it, one bounced
        // click.
        ClickRow{"Chatter",
                 {press(0), release(150), press(154), release(158), press(162), release(300),
                  press(500)},
                 2,
                 1,
                 {4},
                 0,
                 500},
        ClickRow{"TwoOfFourBounced",
                 {press(0), release(100), press(104), release(130), press(400), release(500),
                  press(800), release(900), press(906), release(950), press(1200)},
                 4,
                 2,
                 {4, 6},
                 0,
                 400},
        // Another button's reports, and a press without a release before it, are no bounce.
        ClickRow{"OtherButtonBetween",
                 {press(0), release(150), press(160, kPointerButtonRight),
                  release(170, kPointerButtonRight), press(400)},
                 2,
                 0,
                 {},
                 0,
                 400},
        ClickRow{"Nothing", {}, 0, 0, {}, 0, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClickDetection, ALastReleaseMayStillBounceForItsTime) {
    ClickDetector detector(kPointerButtonLeft);
    EXPECT_FALSE(detector.mayStillBounce(0));
    detector.add(press(1000));
    detector.add(release(1100));
    EXPECT_TRUE(detector.mayStillBounce(1125));
    EXPECT_FALSE(detector.mayStillBounce(1126));
    // A time that lags the reports is no time after them.
    EXPECT_TRUE(detector.mayStillBounce(1090));
}

struct HoldRow {
    const char* name;
    Events events;
    uint32_t end;  // the time asked last
    bool completed;
    int releases;
    int spurious;
    int64_t shortest;
    uint32_t longest;
};

void PrintTo(const HoldRow& row, std::ostream* out) {
    *out << row.name;
}

class HoldDetection : public ::testing::TestWithParam<HoldRow> {};

TEST_P(HoldDetection, TellsTheSwitchFromTheHand) {
    const HoldRow& row = GetParam();
    for (bool wrap : {false, true}) {
        const Events events = wrap ? wrapped(row.events) : row.events;
        const uint32_t end = wrap ? row.end + 0xffffff00u : row.end;
        const HoldFindings found = HoldDetector::of(kPointerButtonLeft, 2000, events, end);
        EXPECT_EQ(found.completed, row.completed);
        EXPECT_EQ(found.releases, row.releases);
        EXPECT_EQ(found.spuriousReleases, row.spurious);
        EXPECT_EQ(found.shortestReleaseMs, row.shortest);
        EXPECT_EQ(found.longestHoldMs, row.longest);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HoldDetection,
    ::testing::Values(
        // A release of 11 ms is the switch dropping: the hold goes on and fails the check.
        HoldRow{"SpuriousAt11", {press(0), release(1000), press(1011)}, 2000, true, 1, 1, 11, 2000},
        // 13 ms is the hand: the hold starts again with the press.
        HoldRow{"LetGoAt13", {press(0), release(1000), press(1013)}, 3012, false, 1, 0, 13, 1999},
        HoldRow{
            "LetGoThenHeld", {press(0), release(1000), press(1013)}, 3013, true, 1, 0, 13, 2000},
        HoldRow{"HeldJustShort", {press(0)}, 1999, false, 0, 0, -1, 1999},
        HoldRow{"Held", {press(0)}, 2000, true, 0, 0, -1, 2000},
        // Released after the time has come: done, and the release is none during the hold.
        HoldRow{"ReleasedAfterTheTime", {press(0), release(2500)}, 2500, true, 0, 0, -1, 2000},
        // Let go and not pressed again: the release is counted, its length never known.
        HoldRow{"LetGoForGood", {press(0), release(1500)}, 5000, false, 1, 0, -1, 1500},
        // Other buttons change nothing.
        HoldRow{"OtherButton",
                {press(0), release(500, kPointerButtonRight), press(505, kPointerButtonRight)},
                2000,
                true,
                0,
                0,
                -1,
                2000},
        HoldRow{"NeverPressed", {release(100)}, 5000, false, 0, 0, -1, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HoldDetection, HeldTimeDropsWhileReleasedAndStopsAtTheTimeAsked) {
    HoldDetector detector(kPointerButtonLeft, 2000);
    EXPECT_EQ(detector.heldAt(500), 0u);
    detector.add(press(1000));
    EXPECT_EQ(detector.heldAt(1500), 500u);
    detector.add(release(1600));
    EXPECT_EQ(detector.heldAt(1605), 0u);
    detector.add(press(1605));  // the switch: still the hold that began at 1000
    EXPECT_EQ(detector.heldAt(2000), 1000u);
    detector.at(3100);
    EXPECT_TRUE(detector.findings().completed);
    EXPECT_EQ(detector.heldAt(9000), 2000u);
}

struct WheelRow {
    const char* name;
    Events events;
    int down;
    int up;
    int reversed;
    std::vector<uint32_t> gaps;
};

void PrintTo(const WheelRow& row, std::ostream* out) {
    *out << row.name;
}

class WheelDetection : public ::testing::TestWithParam<WheelRow> {};

TEST_P(WheelDetection, CountsThePhasesAndTheReversals) {
    const WheelRow& row = GetParam();
    for (const Events& events : {row.events, wrapped(row.events)}) {
        const WheelFindings found = WheelDetector::of(3, events);
        EXPECT_EQ(found.downSteps, row.down);
        EXPECT_EQ(found.upSteps, row.up);
        EXPECT_EQ(found.reversed, row.reversed);
        EXPECT_EQ(found.reversalGaps, row.gaps);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, WheelDetection,
    ::testing::Values(
        // An up step 99 ms after a down step is the encoder bouncing; 101 ms is the hand, and
        // counts toward neither phase while the wheel should go down.
        WheelRow{"ReversalAt99", {wheel(0, -1), wheel(150, -1), wheel(249, 1)}, 2, 0, 1, {99}},
        WheelRow{"WrongWayAt101", {wheel(0, -1), wheel(150, -1), wheel(251, 1)}, 2, 0, 0, {}},
        WheelRow{"BothWays",
                 {wheel(0, -1), wheel(150, -1), wheel(300, -1), wheel(600, 1), wheel(750, 1),
                  wheel(900, 1)},
                 3,
                 3,
                 0,
                 {}},
        // The up phase starts with the last step down, but a step up right after it is the
        // end of the down run bouncing.
        WheelRow{"ReversalAtTheTurn",
                 {wheel(0, -1), wheel(150, -1), wheel(300, -1), wheel(350, 1), wheel(600, 1)},
                 3,
                 1,
                 1,
                 {50}},
        WheelRow{"ReversalGoingUp",
                 {wheel(0, -1), wheel(150, -1), wheel(300, -1), wheel(500, 1), wheel(650, 1),
                  wheel(720, -1), wheel(800, 1)},
                 3,
                 3,
                 1,
                 {70}},
        // Steps down beyond those asked count for nothing; the up phase needs its own.
        WheelRow{"TooFarDown",
                 {wheel(0, -1), wheel(150, -1), wheel(300, -1), wheel(450, -1), wheel(800, 1)},
                 3,
                 1,
                 0,
                 {}},
        WheelRow{"Nothing", {}, 0, 0, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WheelDetection, ALastStepMayStillBeFollowedByAReversal) {
    WheelDetector detector(1);
    EXPECT_FALSE(detector.mayStillReverse(0));
    detector.add(wheel(1000, -1));
    EXPECT_TRUE(detector.mayStillReverse(1100));
    EXPECT_FALSE(detector.mayStillReverse(1101));
}

TEST(PressDetection, OnlyThatButtonsPressCounts) {
    PressDetector detector(kPointerButtonMiddle);
    detector.add(press(0, kPointerButtonLeft));
    detector.add(release(10, kPointerButtonMiddle));
    detector.add(wheel(20, 1));
    EXPECT_FALSE(detector.pressed());
    detector.add(press(30, kPointerButtonMiddle));
    EXPECT_TRUE(detector.pressed());
}

}  // namespace
