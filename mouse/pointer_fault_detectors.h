#pragma once

#include <cstdint>
#include <vector>

#include "platform/pointer_input.h"

// What a worn mouse shows in its timed reports. Each detector takes the reports of one stage
// in order (add), is asked the time now and then (at), and gives its findings; of(list) does
// the same for a whole list. No display, no window system: the rules alone.

// A release followed by a press of the same button within this time is the switch bouncing.
inline constexpr uint32_t kBounceMilliseconds = 25;
// Press to press faster than this is faster than a hand clicks (reported, no fault alone).
inline constexpr uint32_t kFastRepeatMilliseconds = 80;
// A release during a hold followed by a press within this time: the switch dropped.
inline constexpr uint32_t kSpuriousReleaseMilliseconds = 12;
// A wheel step of the other sign within this time of the step before it: the encoder bounced.
inline constexpr uint32_t kWheelReversalMilliseconds = 100;

struct ClickFindings {
    int clicks = 0;
    // Clicks whose release was followed by a second press within kBounceMilliseconds, and
    // each such click's release-to-press time.
    int bounced = 0;
    std::vector<uint32_t> bounceGaps;
    int fastRepeats = 0;           // click to click under kFastRepeatMilliseconds
    int64_t fastestRepeatMs = -1;  // -1: fewer than two clicks
};

// Clicks of one button. A bounce press is no click, and its release is no new start: the
// next press is measured from it, so a switch that chatters is caught on every contact.
class ClickDetector {
  public:
    explicit ClickDetector(int button) : button(button) {}
    void add(const PointerInputEvent& event);
    const ClickFindings& findings() const { return found; }
    // Whether a press coming at `now` could still be a bounce of the last release.
    bool mayStillBounce(uint32_t now) const;
    static ClickFindings of(int button, const std::vector<PointerInputEvent>& events);

  private:
    int button;
    ClickFindings found;
    bool released = false;
    uint32_t lastRelease = 0;
    bool lastClickPressed = false;
    uint32_t lastClickPress = 0;
    bool clickBounced = false;  // the latest click already bounced
};

struct HoldFindings {
    bool completed = false;  // held down without letting go for the whole time
    int releases = 0;        // releases while held, spurious ones included
    int spuriousReleases = 0;
    std::vector<uint32_t> spuriousGaps;  // release to press of each spurious release
    int64_t shortestReleaseMs = -1;      // -1: no release whose end was seen
    uint32_t longestHoldMs = 0;          // the longest time held so far, up to the time asked
};

// One button held for `holdMs`. A release that ends within kSpuriousReleaseMilliseconds was the
// switch, not the hand: the hold goes on. A longer one means the user let go: the hold starts
// again with the next press.
class HoldDetector {
  public:
    HoldDetector(int button, uint32_t holdMs) : button(button), holdMs(holdMs) {}
    void add(const PointerInputEvent& event);
    void at(uint32_t now);
    const HoldFindings& findings() const { return found; }
    // How long the current hold has lasted at `now`, up to the time asked (0 while released).
    uint32_t heldAt(uint32_t now) const;
    // The findings once the list has been added and the time has come to `end`.
    static HoldFindings of(int button, uint32_t holdMs,
                           const std::vector<PointerInputEvent>& events, uint32_t end);

  private:
    void holdLasted(uint32_t milliseconds);

    int button;
    uint32_t holdMs;
    HoldFindings found;
    bool holding = false;
    uint32_t holdStart = 0;
    bool releasePending = false;  // released; whether by the hand is known at the next press
    uint32_t releaseTime = 0;
};

// Whether a button was pressed at all.
class PressDetector {
  public:
    explicit PressDetector(int button) : button(button) {}
    void add(const PointerInputEvent& event);
    bool pressed() const { return wasPressed; }

  private:
    int button;
    bool wasPressed = false;
};

struct WheelFindings {
    int downSteps = 0;
    int upSteps = 0;
    int reversed = 0;
    std::vector<uint32_t> reversalGaps;  // from the step before to each reversed step
    bool upPhase = false;                // the down steps asked for have all come
};

// The wheel rolled `asked` steps down, then as many up. A step whose sign differs from the one
// before it and that comes within kWheelReversalMilliseconds of it is a reversal and counts
// toward neither phase; a step against the phase's direction that comes later is the hand
// and counts toward neither either.
class WheelDetector {
  public:
    explicit WheelDetector(int asked) : asked(asked) {}
    void add(const PointerInputEvent& event);
    const WheelFindings& findings() const { return found; }
    bool mayStillReverse(uint32_t now) const;
    static WheelFindings of(int asked, const std::vector<PointerInputEvent>& events);

  private:
    int asked;
    WheelFindings found;
    int lastSign = 0;       // of the latest step that was no reversal; 0 before the first
    uint32_t lastStep = 0;  // its time
};
