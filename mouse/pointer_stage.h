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
    int paneBar[2] = {-1, -1};           // percent; -1: no bar
    std::string progress;                // the line under the time left
    std::string notice;                  // the line under the progress
    std::vector<PointerTarget> targets;  // the panes are hidden while there are any
};

using FaultCheckFigures = std::vector<std::pair<std::string, std::string>>;

// The figures of one stage and button, as the result reports them.
struct FaultCheck {
    std::string name;    // clicks, hold, buttons, wheel, corners, still, reportRate, source
    std::string button;  // left, right, middle, back, forward; empty for the others
    bool passed = false;
    FaultCheckFigures figures;  // attribute name and value
    // Child elements: their name and figures (the source check's other devices).
    std::vector<std::pair<std::string, FaultCheckFigures>> children;
    std::string outputLine;  // translated
    // A failed check's error: caption (English, as error maps look it up) and detail.
    std::string failureCaption;
    std::string failureDetail;
};

// Where a stage begins: the time on the input clock and the main window's size.
struct PointerStageStart {
    uint32_t now = 0;
    int width = 0;
    int height = 0;
};

// One step after the panes: it takes the devices' reports and the time, says what the window
// shows and when it has what it asked for, and gives its figures.
class PointerStage {
  public:
    virtual ~PointerStage() = default;
    // The stage is under way from now on.
    virtual void begin(const PointerStageStart& /*start*/) {}
    virtual void input(const PointerInputEvent& event) = 0;
    // The time now on the input clock, at every tick of the stage.
    virtual void at(uint32_t now) = 0;
    // Everything asked for has come (the stage ends at this tick).
    virtual bool done() const = 0;
    virtual PointerStageView view() const = 0;
    // The figures so far; `ran` is false for a stage the try never reached.
    virtual FaultCheck check(bool ran) const = 0;
};
