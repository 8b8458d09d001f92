/*
 * Runs the stages one after the other and keeps the reports for later. Each report is first
 * recorded, then put to the source check if there is one, and reaches the stage under way only
 * when it counts. Ticks give that stage the time and move on once it is done or out of ticks.
 * setArea has to come before begin, because a stage gets the size at the moment it begins.
 */
#include "mouse/pointer_stage_run.h"

#include <utility>

PointerStageRun::PointerStageRun(std::vector<std::unique_ptr<PointerStage>> stages)
    : stages(std::move(stages)) {}

void PointerStageRun::checkSource(std::unique_ptr<PointerSourceCheck> check) {
    source = std::move(check);
}

void PointerStageRun::opened(uint32_t now) {
    openedKnown = true;
    openedAt = now;
}

void PointerStageRun::named(int number, const PointerSourceName& name) {
    names[number] = name.name;
    if (source != nullptr) {
        source->named(number, name);
    }
}

void PointerStageRun::setArea(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

void PointerStageRun::begin(uint32_t now) {
    if (started) {
        return;
    }
    started = true;
    current = 0;
    stageTicks = 0;
    reached = stages.empty() ? 0 : 1;
    beginCurrent(now);
}

void PointerStageRun::beginCurrent(uint32_t now) {
    if (current < stages.size()) {
        stages[current]->begin({now, width, height});
    }
}

bool PointerStageRun::input(const PointerInputEvent& event) {
    // Without a known opening time the very first report stands in for it; a later call of opened
    // still replaces that time.
    if (!openedKnown && received.empty() && leftOut == 0) {
        opened(event.time);
    }
    if (received.size() < kKeptEvents) {
        received.push_back(event);
    } else {
        ++leftOut;
    }
    if (source != nullptr && !source->counts(event)) {
        return false;
    }
    if (active()) {
        stages[current]->input(event);
    }
    return true;
}

bool PointerStageRun::tick(uint32_t now) {
    if (!active()) {
        return true;
    }
    PointerStage& stage = *stages[current];
    stage.at(now);
    // The count is compared before it grows: ticks 1 to 60 raise it to 60, and the 61st ends the
    // stage.
    if (stage.done() || stageTicks >= kTicks) {
        next(now);
    } else {
        ++stageTicks;
    }
    return !active();
}

void PointerStageRun::escape() {
    // reached stays as it is, so checks reports the interrupted stage as run and those after it as
    // not run.
    if (active()) {
        current = stages.size();
    }
}

void PointerStageRun::next(uint32_t now) {
    ++current;
    stageTicks = 0;
    if (current < stages.size()) {
        reached = current + 1;
        beginCurrent(now);
    }
}

PointerStageView PointerStageRun::view() const {
    PointerStageView view = active() ? stages[current]->view() : PointerStageView{};
    view.notice = notice();
    return view;
}

std::string PointerStageRun::notice() const {
    return source != nullptr ? source->notice() : "";
}

std::vector<FaultCheck> PointerStageRun::checks() const {
    std::vector<FaultCheck> all;
    for (size_t i = 0; i < stages.size(); ++i) {
        all.push_back(stages[i]->check(i < reached));
    }
    return all;
}

std::string PointerStageRun::sourceName(int number) const {
    const auto found = names.find(number);
    return found != names.end() ? found->second : "";
}

int64_t PointerStageRun::sinceOpened(const PointerInputEvent& event) const {
    // The signed cast turns a wrapped difference negative: 4294967291 becomes -5, a report 5 ms
    // before the opening.
    return static_cast<int32_t>(pointerMillisecondsBetween(openedAt, event.time));
}
