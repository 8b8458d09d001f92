#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mouse/pointer_stage.h"
#include "mouse/pointer_tracking_detectors.h"

// The tracking stages, after the button stages, in the order they run: the corners, the
// mouse left still, the report rate.

// Four targets in the corners entered in turn, then one diagonal from the bottom-left target
// to the top-right one.
class CornersStage : public PointerStage {
  public:
    void begin(const PointerStageStart& start) override;
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int width = 0;
    int height = 0;
    CornerDetector detector{0, 0};
};

// The hand off the mouse for `seconds`, after a moment to let go.
class StillStage : public PointerStage {
  public:
    explicit StillStage(int seconds);
    void begin(const PointerStageStart& start) override;
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int seconds;
    StillDetector detector;
};

// The mouse moved in circles for five seconds from its first report.
class ReportRateStage : public PointerStage {
  public:
    explicit ReportRateStage(std::vector<int> standardRates);
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    ReportRateDetector detector;
};

// The tracking stages asked for (0 or false: not asked), in their order; the report rate's
// standard rates are those of the device interface (the pointing-device class's number).
std::vector<std::unique_ptr<PointerStage>> trackingStages(bool corners, int stillSeconds,
                                                          bool reportRate,
                                                          uint32_t deviceInterface);
