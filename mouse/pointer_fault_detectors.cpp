/*
 * Finds switch and wheel faults by measuring the time between reports. Each detector skips the
 * kinds and buttons that do not concern it, compares a report with the times it remembers and
 * updates its findings. Reports must therefore arrive in time order. The questions about a given
 * moment, such as mayStillBounce and heldAt, change nothing, whereas HoldDetector::at can complete
 * a hold without a new report.
 */
#include "mouse/pointer_fault_detectors.h"

#include "mouse/pointer_event_replay.h"

#include <algorithm>

namespace {

bool isButton(const PointerInputEvent& event, PointerInputKind kind, int button) {
    return event.kind == kind && event.button == button;
}

// From an event to `now`; a now that lags the events (an estimate of the clock) counts as no
// time at all.
uint32_t elapsed(uint32_t from, uint32_t now) {
    // The difference is unsigned and wraps: from 1000 to a now of 995 gives 4294967291, which is
    // over the halfway mark and becomes 0.
    const uint32_t difference = pointerMillisecondsBetween(from, now);
    return difference > 0x80000000u ? 0 : difference;
}

void keepShortest(int64_t& shortest, uint32_t candidate) {
    // A negative value means nothing has been measured yet, so the first candidate is taken
    // whatever its size.
    if (shortest < 0 || candidate < shortest) {
        shortest = candidate;
    }
}

}  // namespace

void ClickDetector::add(const PointerInputEvent& event) {
    // Every release moves lastRelease, also that of a bounce, so a chain of contacts is measured
    // link by link.
    if (isButton(event, PointerInputKind::release, button)) {
        released = true;
        lastRelease = event.time;
        return;
    }
    if (!isButton(event, PointerInputKind::press, button)) {
        return;
    }
    // Press at 0, release at 90, press at 100: the gap of 10 is a bounce. A release at 105 and a
    // press at 112 fall in the window again, but clickBounced is set, so the click counts as
    // bounced once. lastClickPress stays 0, so the next repeat is measured between real clicks.
    if (released && pointerMillisecondsBetween(lastRelease, event.time) <= kBounceMilliseconds) {
        // A second contact of the click before, not a click of its own.
        if (lastClickPressed && !clickBounced) {
            ++found.bounced;
            found.bounceGaps.push_back(pointerMillisecondsBetween(lastRelease, event.time));
            clickBounced = true;
        }
        return;
    }
    ++found.clicks;
    if (lastClickPressed) {
        const uint32_t repeat = pointerMillisecondsBetween(lastClickPress, event.time);
        keepShortest(found.fastestRepeatMs, repeat);
        if (repeat < kFastRepeatMilliseconds) {
            ++found.fastRepeats;
        }
    }
    lastClickPressed = true;
    lastClickPress = event.time;
    clickBounced = false;
}

bool ClickDetector::mayStillBounce(uint32_t now) const {
    return released && elapsed(lastRelease, now) <= kBounceMilliseconds;
}

ClickFindings ClickDetector::of(int button, const std::vector<PointerInputEvent>& events) {
    return replayedFindings(ClickDetector(button), events);
}

void HoldDetector::add(const PointerInputEvent& event) {
    // A completed hold freezes the findings; later releases no longer count against it.
    if (found.completed) {
        return;
    }
    if (isButton(event, PointerInputKind::press, button)) {
        // The press decides what the release was. Press at 0, release at 1000, press at 1010: the
        // gap is 10, holdStart stays 0 and the hold goes on. With the press at 1013 the gap is 13
        // and the hold starts over there.
        if (releasePending) {
            const uint32_t gap = pointerMillisecondsBetween(releaseTime, event.time);
            keepShortest(found.shortestReleaseMs, gap);
            releasePending = false;
            if (gap <= kSpuriousReleaseMilliseconds) {
                // The switch dropped under a finger that kept holding: the hold goes on.
                ++found.spuriousReleases;
                found.spuriousGaps.push_back(gap);
                return;
            }
        } else if (holding) {
            return;
        }
        holding = true;
        holdStart = event.time;
        return;
    }
    if (isButton(event, PointerInputKind::release, button) && holding && !releasePending) {
        const uint32_t held = pointerMillisecondsBetween(holdStart, event.time);
        // A release that comes after the full time completes the hold even if at was not called in
        // between, and is then not counted as a release.
        holdLasted(held);
        if (found.completed) {
            return;
        }
        ++found.releases;
        releasePending = true;
        releaseTime = event.time;
    }
}

void HoldDetector::at(uint32_t now) {
    // While a release is pending the button is up, so passing time must not complete the hold.
    if (!found.completed && holding && !releasePending) {
        holdLasted(elapsed(holdStart, now));
    }
}

uint32_t HoldDetector::heldAt(uint32_t now) const {
    if (found.completed) {
        return holdMs;
    }
    if (!holding || releasePending) {
        return 0;
    }
    return std::min(elapsed(holdStart, now), holdMs);
}

void HoldDetector::holdLasted(uint32_t milliseconds) {
    found.longestHoldMs = std::max(found.longestHoldMs, std::min(milliseconds, holdMs));
    if (milliseconds >= holdMs) {
        found.completed = true;
    }
}

HoldFindings HoldDetector::of(int button, uint32_t holdMs,
                              const std::vector<PointerInputEvent>& events, uint32_t end) {
    return replayedFindings(HoldDetector(button, holdMs), events, end);
}

void PressDetector::add(const PointerInputEvent& event) {
    if (isButton(event, PointerInputKind::press, button)) {
        wasPressed = true;
    }
}

void WheelDetector::add(const PointerInputEvent& event) {
    if (event.kind != PointerInputKind::wheel || event.step == 0) {
        return;
    }
    // Only the sign matters: a report with step -3 is one step down.
    const int sign = event.step > 0 ? 1 : -1;
    // Down at 200, up at 250: the gap of 50 is a reversal. lastSign and lastStep stay with the
    // step at 200, so a step down at 280 is an ordinary one.
    if (lastSign != 0 && sign != lastSign &&
        pointerMillisecondsBetween(lastStep, event.time) <= kWheelReversalMilliseconds) {
        ++found.reversed;
        found.reversalGaps.push_back(pointerMillisecondsBetween(lastStep, event.time));
        return;
    }
    lastSign = sign;
    lastStep = event.time;
    if (!found.upPhase) {
        // The count rises only for steps down, and the step that reaches asked opens the up phase.
        // Steps up before that are not counted.
        if (sign < 0 && ++found.downSteps >= asked) {
            found.upPhase = true;
        }
    } else if (sign > 0) {
        ++found.upSteps;
    }
}

bool WheelDetector::mayStillReverse(uint32_t now) const {
    return lastSign != 0 && elapsed(lastStep, now) <= kWheelReversalMilliseconds;
}

WheelFindings WheelDetector::of(int asked, const std::vector<PointerInputEvent>& events) {
    return replayedFindings(WheelDetector(asked), events);
}
