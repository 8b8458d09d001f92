#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pointer_input.h"
#include "platform/pointer_window.h"

// What a worn sensor shows in the motion reports: a dead axis, jumps, drift while nobody
// touches the mouse, and reports that come irregularly or drop out. Like the button detectors,
// each takes the reports of one stage in order (add), is asked the time now and then (at) and
// gives its findings; of(list) does the same for a whole list. No display, no window system.

// More than this share of the diagonal's reports without motion along one axis: it is dead.
inline constexpr int kDeadAxisPercent = 90;
// Fewer reports than this say nothing about an axis.
inline constexpr int kDeadAxisMinimumReports = 10;
// One report that moves the pointer more than the screen's width divided by this jumped.
inline constexpr int kJumpWidthDivisor = 4;
// The still stage leaves this long for the hand to leave the mouse before it measures.
inline constexpr uint32_t kStillSettleMilliseconds = 500;
// The report rate is measured over this long, from the first report.
inline constexpr uint32_t kReportRateMilliseconds = 5000;
// A gap longer than this many median intervals is a dropout.
inline constexpr int kDropoutMedians = 2;

// The targets of the corners stage on a screen of width x height: squares of a tenth of the
// width in the top-left, top-right, bottom-right and bottom-left corners.
std::vector<PointerPaneRect> cornerTargets(int width, int height);
// The targets in the order they are to be entered: the four corners, then the top-right one
// again at the end of the diagonal from the bottom-left one.
inline constexpr int kCornerSteps = 5;
int cornerTargetOfStep(int step);

struct CornerFindings {
    int reached = 0;          // steps done, 0 to kCornerSteps
    int diagonalReports = 0;  // reports with motion since the diagonal began
    int xStillReports = 0;    // of those, reports without motion along x
    int yStillReports = 0;
    std::string deadAxis;      // "x", "y" or empty
    int64_t largestJump = -1;  // pointer pixels of the longest single report; -1: none seen
    bool jumped = false;       // more than a quarter of the screen's width
};

// The pointer entering the targets in turn. Targets and jumps go by the pointer's position,
// the dead axis by the reports' own counts.
class CornerDetector {
  public:
    CornerDetector(int width, int height);
    void add(const PointerInputEvent& event);
    const CornerFindings& findings() const { return found; }
    static CornerFindings of(int width, int height, const std::vector<PointerInputEvent>& events);

  private:
    void judgeAxes();

    int width;
    std::vector<PointerPaneRect> targets;
    CornerFindings found;
    bool placed = false;  // a position has been seen
    int lastX = 0;
    int lastY = 0;
};

struct StillFindings {
    int reports = 0;     // reports with motion while measured
    int64_t counts = 0;  // their |dx| + |dy|
    bool completed = false;
    uint32_t measuredMs = 0;  // measured so far, up to the time asked
};

// Motion while the mouse is left alone, from `start` + kStillSettleMilliseconds for
// `measureMs`.
class StillDetector {
  public:
    StillDetector(uint32_t start, uint32_t measureMs) : start(start), measureMs(measureMs) {}
    void add(const PointerInputEvent& event);
    void at(uint32_t now);
    const StillFindings& findings() const { return found; }
    static StillFindings of(uint32_t start, uint32_t measureMs,
                            const std::vector<PointerInputEvent>& events, uint32_t end);

  private:
    uint32_t start;
    uint32_t measureMs;
    StillFindings found;
};

struct ReportRateFindings {
    int reports = 0;
    int64_t medianIntervalMs = -1;  // -1: fewer than two reports
    int64_t spreadMs = -1;          // from the first to the third quartile of the intervals
    int64_t ratePerSecond = -1;
    int64_t nearestRate = -1;  // the nearest of the standard rates
    int dropouts = 0;
    std::vector<uint32_t> dropoutGaps;
    bool completed = false;
    uint32_t measuredMs = 0;  // since the first report, up to kReportRateMilliseconds
};

// The intervals between motion reports over kReportRateMilliseconds from the first one.
class ReportRateDetector {
  public:
    // The rates the device's kind of connection has, ascending (125 to 1000 per second for
    // USB, 10 to 200 for PS/2).
    explicit ReportRateDetector(std::vector<int> standardRates)
        : standardRates(std::move(standardRates)) {}
    void add(const PointerInputEvent& event);
    void at(uint32_t now);
    ReportRateFindings findings() const;
    static ReportRateFindings of(std::vector<int> standardRates,
                                 const std::vector<PointerInputEvent>& events, uint32_t end);

  private:
    std::vector<int> standardRates;
    std::vector<uint32_t> times;  // of the reports measured
    bool completed = false;
    uint32_t measuredMs = 0;
};

// The standard report rates of a device interface (the pointing-device class's numbers):
// USB's, PS/2's, or both lists for any other.
std::vector<int> standardReportRates(uint32_t deviceInterface);
