#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "mouse/pointer_stage.h"
#include "platform/pointer_input.h"

// The stages of one try, one after the other once the panes have passed, each with its own
// ticks. Keeps every report of the try in the order it came.
class PointerStageRun {
  public:
    // Ticks a stage may take: it ends at the tick after these, as the panes do.
    static constexpr int kTicks = 60;

    PointerStageRun() = default;
    explicit PointerStageRun(std::vector<std::unique_ptr<PointerStage>> stages);

    bool empty() const { return stages.empty(); }
    // The panes have passed: the first stage begins.
    void begin();
    bool begun() const { return started; }
    // A stage is under way.
    bool active() const { return started && current < stages.size(); }

    void input(const PointerInputEvent& event);
    // A tick of the stage under way; true once the last one is over.
    bool tick(uint32_t now);
    // The stage under way ends with its figures so far, and no other one runs.
    void escape();

    int ticks() const { return stageTicks; }
    PointerStageView view() const;
    // Each stage's figures in order; those the try never reached as not run.
    std::vector<FaultCheck> checks() const;
    const std::vector<PointerInputEvent>& events() const { return received; }

  private:
    void next();

    std::vector<std::unique_ptr<PointerStage>> stages;
    size_t current = 0;
    bool started = false;
    size_t reached = 0;  // stages that have begun
    int stageTicks = 0;
    std::vector<PointerInputEvent> received;
};
