// RAWMOUSE reports as the pointer window turns them into timed events, on recorded button flags,
// wheel deltas and motion.
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mouse/pointer_fault_detectors.h"
#include "platform/windows/raw_mouse_reports.h"

namespace {

struct Report {
    USHORT flags;
    SHORT wheel;
    uint32_t time;
    USHORT moveFlags = MOUSE_MOVE_RELATIVE;
    LONG lastX = 0;
    LONG lastY = 0;
};

// Each event as "press 1", "release 3", "wheel -1", with its time.
std::vector<std::string> decoded(const std::vector<Report>& reports) {
    RawMouseReports decoder;
    std::vector<PointerInputEvent> events;
    for (const Report& report : reports) {
        PointerInputEvent base;
        base.time = report.time;
        base.source = 1;
        decoder.decode(report.moveFlags, report.lastX, report.lastY, report.flags, report.wheel,
                       base, events);
    }
    std::vector<std::string> texts;
    for (const PointerInputEvent& event : events) {
        const std::string at = "@" + std::to_string(event.time);
        if (event.kind == PointerInputKind::motion) {
            texts.push_back("motion " + std::to_string(event.dx) + "," + std::to_string(event.dy) +
                            at);
        } else if (event.kind == PointerInputKind::wheel) {
            texts.push_back("wheel " + std::to_string(event.step) + at);
        } else {
            texts.push_back(
                std::string(event.kind == PointerInputKind::press ? "press " : "release ") +
                std::to_string(event.button) + at);
        }
    }
    return texts;
}

struct ReportRow {
    const char* name;
    std::vector<Report> reports;
    std::vector<std::string> events;
};

void PrintTo(const ReportRow& row, std::ostream* out) {
    *out << row.name;
}

class RawMouseDecoding : public ::testing::TestWithParam<ReportRow> {};

TEST_P(RawMouseDecoding, GivesEachEdgeOnceInItsOrder) {
    EXPECT_EQ(decoded(GetParam().reports), GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RawMouseDecoding,
    ::testing::Values(
        ReportRow{"ClickInTwoReports",
                  {{RI_MOUSE_LEFT_BUTTON_DOWN, 0, 10}, {RI_MOUSE_LEFT_BUTTON_UP, 0, 70}},
                  {"press 1@10", "release 1@70"}},
        // Both edges in one report: a button that was up went down first.
        ReportRow{"ClickInOneReport",
                  {{RI_MOUSE_RIGHT_BUTTON_DOWN | RI_MOUSE_RIGHT_BUTTON_UP, 0, 5}},
                  {"press 3@5", "release 3@5"}},
        // A button that was down went up first: the switch bounced within one report.
        ReportRow{"BounceInOneReport",
                  {{RI_MOUSE_LEFT_BUTTON_DOWN, 0, 10},
                   {RI_MOUSE_LEFT_BUTTON_DOWN | RI_MOUSE_LEFT_BUTTON_UP, 0, 70}},
                  {"press 1@10", "release 1@70", "press 1@70"}},
        ReportRow{"SideAndMiddleButtons",
                  {{RI_MOUSE_BUTTON_4_DOWN, 0, 1},
                   {RI_MOUSE_BUTTON_4_UP | RI_MOUSE_BUTTON_5_DOWN, 0, 2},
                   {RI_MOUSE_MIDDLE_BUTTON_DOWN, 0, 3}},
                  {"press 8@1", "release 8@2", "press 9@2", "press 2@3"}},
        // Wine gives -120 for a step down, +120 for one up; finer wheels add up to detents.
        ReportRow{"WheelDetents",
                  {{RI_MOUSE_WHEEL, -120, 100}, {RI_MOUSE_WHEEL, 240, 200}},
                  {"wheel -1@100", "wheel 1@200", "wheel 1@200"}},
        ReportRow{"FineWheel",
                  {{RI_MOUSE_WHEEL, 40, 1},
                   {RI_MOUSE_WHEEL, 40, 2},
                   {RI_MOUSE_WHEEL, 40, 3},
                   {RI_MOUSE_WHEEL, -30, 4}},
                  {"wheel 1@3"}},
        // The wheel's delta means nothing without its flag.
        ReportRow{"DeltaWithoutTheWheelFlag", {{0, -120, 1}}, {}},
        // Relative counts as they are; a report that moves nothing is no motion.
        ReportRow{"RelativeMotion",
                  {{0, 0, 8, MOUSE_MOVE_RELATIVE, 3, -2},
                   {0, 0, 16, MOUSE_MOVE_RELATIVE, 0, 0},
                   {0, 0, 24, MOUSE_MOVE_RELATIVE, -1, 0}},
                  {"motion 3,-2@8", "motion -1,0@24"}},
        // A move and a press in one report: the press happens where the move ended.
        ReportRow{"MotionBeforeTheButtons",
                  {{RI_MOUSE_LEFT_BUTTON_DOWN, 0, 40, MOUSE_MOVE_RELATIVE, 5, 5}},
                  {"motion 5,5@40", "press 1@40"}},
        // Absolute positions (a tablet, a remote session): their change, from the second on.
        ReportRow{"AbsoluteMotion",
                  {{0, 0, 1, MOUSE_MOVE_ABSOLUTE, 30000, 20000},
                   {0, 0, 2, MOUSE_MOVE_ABSOLUTE, 30100, 19950},
                   {0, 0, 3, MOUSE_MOVE_ABSOLUTE, 30100, 19950}},
                  {"motion 100,-50@2"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Recorded reports of a worn switch go through the same detector as X11's events.
TEST(RawMouseDecoding, RecordedBounceReachesTheDetector) {
    RawMouseReports decoder;
    std::vector<PointerInputEvent> events;
    for (const Report& report : std::vector<Report>{{RI_MOUSE_LEFT_BUTTON_DOWN, 0, 1000},
                                                    {RI_MOUSE_LEFT_BUTTON_UP, 0, 1060},
                                                    {RI_MOUSE_LEFT_BUTTON_DOWN, 0, 1064},
                                                    {RI_MOUSE_LEFT_BUTTON_UP, 0, 1080},
                                                    {RI_MOUSE_LEFT_BUTTON_DOWN, 0, 1300}}) {
        PointerInputEvent base;
        base.time = report.time;
        decoder.decode(report.moveFlags, report.lastX, report.lastY, report.flags, report.wheel,
                       base, events);
    }
    const ClickFindings found = ClickDetector::of(kPointerButtonLeft, events);
    EXPECT_EQ(found.clicks, 2);
    EXPECT_EQ(found.bounced, 1);
    EXPECT_EQ(found.bounceGaps, std::vector<uint32_t>{4});
}

}  // namespace
