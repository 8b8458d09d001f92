#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "mouse/pointer_fault_detectors.h"
#include "mouse/pointer_stage.h"

// The stages of the fault checks, in the order they run: the clicks, the hold, the further
// buttons, the wheel.

// N clicks of one button in its pane, at the user's own pace.
class ClickStage : public PointerStage {
  public:
    ClickStage(int button, int pane, int asked);
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int button;
    int pane;
    int asked;
    ClickDetector detector;
    uint32_t now = 0;
};

// One button held down in its pane for S seconds.
class HoldStage : public PointerStage {
  public:
    HoldStage(int button, int pane, int seconds);
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int button;
    int pane;
    int seconds;
    HoldDetector detector;
    bool pressed = false;  // the hold has been started in its pane
    uint32_t now = 0;
};

// A further button (middle, back or forward) pressed once, anywhere.
class ButtonStage : public PointerStage {
  public:
    explicit ButtonStage(int button);
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int button;
    PressDetector detector;
};

// The wheel rolled N steps down, then N up, with the pointer anywhere in the window.
class WheelStage : public PointerStage {
  public:
    explicit WheelStage(int asked);
    void input(const PointerInputEvent& event) override;
    void at(uint32_t now) override;
    bool done() const override;
    PointerStageView view() const override;
    FaultCheck check(bool ran) const override;

  private:
    int asked;
    WheelDetector detector;
    uint32_t now = 0;
};

// Bits of the further buttons to check.
inline constexpr int kCheckMiddleButton = 1;
inline constexpr int kCheckBackButton = 2;
inline constexpr int kCheckForwardButton = 4;

// The stages for what was asked (0: not asked), in their order.
std::vector<std::unique_ptr<PointerStage>> pointerStages(int clickCount, int holdSeconds,
                                                         int buttonMask, int wheelSteps);
