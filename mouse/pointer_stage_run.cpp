#include "mouse/pointer_stage_run.h"

#include <utility>

PointerStageRun::PointerStageRun(std::vector<std::unique_ptr<PointerStage>> stages)
    : stages(std::move(stages)) {}

void PointerStageRun::begin() {
    if (started) {
        return;
    }
    started = true;
    current = 0;
    stageTicks = 0;
    reached = stages.empty() ? 0 : 1;
}

void PointerStageRun::input(const PointerInputEvent& event) {
    received.push_back(event);
    if (active()) {
        stages[current]->input(event);
    }
}

bool PointerStageRun::tick(uint32_t now) {
    if (!active()) {
        return true;
    }
    PointerStage& stage = *stages[current];
    stage.at(now);
    if (stage.done() || stageTicks >= kTicks) {
        next();
    } else {
        ++stageTicks;
    }
    return !active();
}

void PointerStageRun::escape() {
    if (active()) {
        current = stages.size();
    }
}

void PointerStageRun::next() {
    ++current;
    stageTicks = 0;
    if (current < stages.size()) {
        reached = current + 1;
    }
}

PointerStageView PointerStageRun::view() const {
    return active() ? stages[current]->view() : PointerStageView{};
}

std::vector<FaultCheck> PointerStageRun::checks() const {
    std::vector<FaultCheck> all;
    for (size_t i = 0; i < stages.size(); ++i) {
        all.push_back(stages[i]->check(i < reached));
    }
    return all;
}
