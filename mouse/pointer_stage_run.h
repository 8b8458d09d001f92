#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "mouse/pointer_source_check.h"
#include "mouse/pointer_stage.h"
#include "platform/pointer_input.h"

// The stages of one try, one after the other once the panes have passed, each with its own
// ticks. Keeps the reports of the try in the order they came (the first kKeptEvents of them)
// with the names of the devices that sent them, and, when asked to check the source, lets
// only the device under test's reports count.
class PointerStageRun {
  public:
    // Ticks a stage may take: it ends at the tick after these, as the panes do.
    static constexpr int kTicks = 60;
    static constexpr size_t kKeptEvents = 10000;

    PointerStageRun() = default;
    explicit PointerStageRun(std::vector<std::unique_ptr<PointerStage>> stages);

    // From now on only the reports of the device under test count, in the panes and stages.
    void checkSource(std::unique_ptr<PointerSourceCheck> check);
    const PointerSourceCheck* sourceCheck() const { return source.get(); }

    // What the window says about itself and the devices.
    void opened(uint32_t now);
    void named(int source, const PointerSourceName& name);
    void setArea(int width, int height);

    bool empty() const { return stages.empty(); }
    // The panes have passed: the first stage begins.
    void begin(uint32_t now = 0);
    bool begun() const { return started; }
    // A stage is under way.
    bool active() const { return started && current < stages.size(); }

    // A report; true when it counts (it is the device under test's, or the source is not
    // checked).
    bool input(const PointerInputEvent& event);
    // A tick of the stage under way; true once the last one is over.
    bool tick(uint32_t now);
    // The stage under way ends with its figures so far, and no other one runs.
    void escape();

    int ticks() const { return stageTicks; }
    // What the stage under way shows, and the line about other devices.
    PointerStageView view() const;
    std::string notice() const;
    // Each stage's figures in order; those the try never reached as not run.
    std::vector<FaultCheck> checks() const;

    const std::vector<PointerInputEvent>& events() const { return received; }
    size_t eventsLeftOut() const { return leftOut; }
    // The device's name as the window gave it; empty when it gave none.
    std::string sourceName(int source) const;
    // Milliseconds from the opening of the window to the report (negative before it); from
    // the first report when the opening time is not known.
    int64_t sinceOpened(const PointerInputEvent& event) const;

  private:
    void next(uint32_t now);
    void beginCurrent(uint32_t now);

    std::vector<std::unique_ptr<PointerStage>> stages;
    std::unique_ptr<PointerSourceCheck> source;
    size_t current = 0;
    bool started = false;
    size_t reached = 0;  // stages that have begun
    int stageTicks = 0;
    int width = 0;
    int height = 0;
    bool openedKnown = false;
    uint32_t openedAt = 0;
    std::map<int, std::string> names;
    std::vector<PointerInputEvent> received;
    size_t leftOut = 0;
};
