#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/pointer_input.h"
#include "platform/pointer_window.h"

// What the window shows while a stage runs. Texts are translated.
struct PointerStageView {
    std::string mainText;
    std::string paneTexts[2];  // empty: the pane's own text
    PointerPaneStatus paneStatus[2];
    int paneBar[2] = {-1, -1};  // percent; -1: no bar
    std::string progress;       // the line under the time left
};

// The figures of one stage and button, as the result reports them.
struct FaultCheck {
    std::string name;    // clicks, hold, buttons, wheel
    std::string button;  // left, right, middle, back, forward; empty for the wheel
    bool passed = false;
    std::vector<std::pair<std::string, std::string>> figures;  // attribute name and value
    std::string outputLine;                                    // translated
    // A failed check's error: caption (English, as error maps look it up) and detail.
    std::string failureCaption;
    std::string failureDetail;
};

// One step after the panes: it takes the devices' reports and the time, says what the window
// shows and when it has what it asked for, and gives its figures.
class PointerStage {
  public:
    virtual ~PointerStage() = default;
    virtual void input(const PointerInputEvent& event) = 0;
    // The time now on the input clock, at every tick of the stage.
    virtual void at(uint32_t now) = 0;
    // Everything asked for has come (the stage ends at this tick).
    virtual bool done() const = 0;
    virtual PointerStageView view() const = 0;
    // The figures so far; `ran` is false for a stage the try never reached.
    virtual FaultCheck check(bool ran) const = 0;
};
