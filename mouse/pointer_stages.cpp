/*
 * Implements the four kinds of stage and the list that puts them in order. A stage decides which
 * reports its detector may see, and the detector keeps the findings from which done, view and
 * check are worked out, so these three change nothing. The time from the latest tick matters
 * wherever an ending or a picture depends on elapsed milliseconds. Each check fills in its figures
 * and a translated line whether or not the stage ran, then reports at most one failure, whose
 * caption and code come from the tables at the top.
 */
#include "mouse/pointer_stages.h"

#include <string>

#include "mouse/fault_check_texts.h"
#include "text/format_text.h"
#include "text/translator.h"

namespace {

using Kinds = std::vector<FormatArgument>;
// The kinds name a format's arguments in the order of its placeholders: text for %s, decimalNumber
// for %d, hexNumber for %x. Whoever changes a format has to change its kinds and the values passed
// with it.
constexpr FormatArgument kText = FormatArgument::text;
constexpr FormatArgument kNumber = FormatArgument::decimalNumber;
constexpr FormatArgument kCode = FormatArgument::hexNumber;

// A button of the checks: its name in the results, and its failures with their codes.
struct CheckedButton {
    int number;
    // Serves twice: untranslated as the button attribute of a check, and as the key that shownName
    // translates for the output line.
    const char* name;
    const char* bounced;
    unsigned int bouncedCode;
    const char* missedClicks;
    unsigned int missedClicksCode;
    const char* releasedItself;
    unsigned int releasedItselfCode;
    const char* holdNotCompleted;
    unsigned int holdNotCompletedCode;
    // Read by ButtonStage alone, while the captions and codes above belong to ClickStage and
    // HoldStage. The table leaves the ones a button has no stage for empty, with code 0.
    const char* notPressed;
    unsigned int notPressedCode;
};

// The captions stay in English here, since error maps look them up by this text; rewording one
// breaks that lookup. A new button needs a row of its own, or checkedButton answers with the left
// one.
constexpr CheckedButton kButtons[] = {
    {kPointerButtonLeft, "left", "left button bounced", 0x72003, "left button missed clicks",
     0x72005, "left button released by itself", 0x72007, "left button hold not completed", 0x72009,
     "", 0},
    {kPointerButtonRight, "right", "right button bounced", 0x72004, "right button missed clicks",
     0x72006, "right button released by itself", 0x72008, "right button hold not completed",
     0x72010, "", 0},
    {kPointerButtonMiddle, "middle", "", 0, "", 0, "", 0, "", 0, "middle button not pressed",
     0x72011},
    {kPointerButtonBack, "back", "", 0, "", 0, "", 0, "", 0, "back button not pressed", 0x72012},
    {kPointerButtonForward, "forward", "", 0, "", 0, "", 0, "", 0, "forward button not pressed",
     0x72013},
};

constexpr const char* kWheelReversed = "wheel reversed";
constexpr unsigned int kWheelReversedCode = 0x72014;
constexpr const char* kWheelStepsMissing = "wheel steps missing";
constexpr unsigned int kWheelStepsMissingCode = 0x72015;

const CheckedButton& checkedButton(int number) {
    for (const CheckedButton& button : kButtons) {
        if (button.number == number) {
            return button;
        }
    }
    // A number without a row gets the left button's texts, so the reference is valid for whatever
    // number comes in.
    return kButtons[0];
}

// The button's name as the user reads it.
std::string shownName(const CheckedButton& button) {
    return translate(button.name);
}

std::string number(int64_t value) {
    return std::to_string(value);
}

}  // namespace

// The detector learns the button but not the pane, which is why input has to sort out presses in
// the other pane before they get there.
ClickStage::ClickStage(int button, int pane, int asked)
    : button(button), pane(pane), asked(asked), detector(button) {}

void ClickStage::input(const PointerInputEvent& event) {
    // A press counts in the stage's pane only; a release ends the click wherever it comes.
    if (event.kind == PointerInputKind::press && event.pane != pane) {
        return;
    }
    detector.add(event);
}

void ClickStage::at(uint32_t time) {
    now = time;
}

// Enough clicks alone do not end the stage. With 10 asked, the tenth click leaves it running until
// a tick whose time lies beyond the detector's bounce window, so that a bounce of that last click
// is still counted.
bool ClickStage::done() const {
    // The last click's release may still be followed by a bounce.
    return detector.findings().clicks >= asked && !detector.mayStillBounce(now);
}

PointerStageView ClickStage::view() const {
    PointerStageView view;
    const char* instruction = pane == kLeftPane
                                  ? "Click the left button %d times in the left pane, at your "
                                    "own pace"
                                  : "Click the right button %d times in the right pane, at your "
                                    "own pace";
    view.mainText = formatText(translatedFormat(instruction, kNumber).c_str(), asked);
    view.paneStatus[pane] = countStatus(detector.findings().clicks, asked);
    return view;
}

// The figures are filled in for a stage that never ran too, so a result has the same attributes
// either way; only the output line differs.
FaultCheck ClickStage::check(bool ran) const {
    const CheckedButton& checked = checkedButton(button);
    const ClickFindings& found = detector.findings();
    FaultCheck check;
    check.name = "clicks";
    check.button = checked.name;
    check.figures = {{"asked", number(asked)},
                     {"received", number(found.clicks)},
                     {"bounced", number(found.bounced)},
                     {"fastestRepeatMs", figureText(found.fastestRepeatMs)}};
    if (!ran) {
        check.outputLine = formatText(translatedFormat("%s: clicks not run", kText).c_str(),
                                      shownName(checked).c_str());
    } else {
        std::string line =
            formatText(translatedFormat("%s: %d of %d clicks, %d bounced",
                                        Kinds{kText, kNumber, kNumber, kNumber})
                           .c_str(),
                       shownName(checked).c_str(), found.clicks, asked, found.bounced);
        if (found.bounced > 0) {
            line += formatText(translatedFormat(", second press %s after release", kText).c_str(),
                               millisecondsList(found.bounceGaps).c_str());
        }
        // A value below zero means there is no repeat to show, so this part of the line is left
        // out. Zero is a real interval and is shown.
        if (found.fastestRepeatMs >= 0) {
            line += formatText(translatedFormat(", fastest repeat %d ms", kNumber).c_str(),
                               static_cast<int>(found.fastestRepeatMs));
        }
        if (found.fastRepeats > 0) {
            line += formatText(translatedFormat(", %d under 80 ms", kNumber).c_str(),
                               found.fastRepeats);
        }
        check.outputLine = line;
    }
    check.passed = true;
    // Bounces are tested before missing clicks, and only one failure is given: 8 of 10 clicks with
    // 1 bounced fail as bounced, not as missed. A stage that never ran has no findings and so
    // fails as missed clicks, with 0 received.
    if (found.bounced > 0) {
        failCheck(check, checked.bounced,
                  formatText(translatedFormat("%d of %d clicks were followed by a second press %s "
                                              "after release, errorCode=%x",
                                              Kinds{kNumber, kNumber, kText, kCode})
                                 .c_str(),
                             found.bounced, found.clicks,
                             millisecondsList(found.bounceGaps).c_str(), checked.bouncedCode));
    } else if (!ran || found.clicks < asked) {
        failCheck(check, checked.missedClicks,
                  formatText(translatedFormat("received %d of %d clicks, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             found.clicks, asked, checked.missedClicksCode));
    }
    return check;
}

// The detector counts in milliseconds, so 5 seconds go in as 5000. The seconds have to be above
// zero, because view divides by them; pointerStages creates no hold stage otherwise.
HoldStage::HoldStage(int button, int pane, int seconds)
    : button(button),
      pane(pane),
      seconds(seconds),
      detector(button, static_cast<uint32_t>(seconds) * 1000) {}

void HoldStage::input(const PointerInputEvent& event) {
    // The hold starts with a press in the stage's pane; once it has, the switch is watched
    // wherever the pointer goes.
    if (!pressed && event.kind == PointerInputKind::press) {
        if (event.button != button || event.pane != pane) {
            return;
        }
        // Nothing clears this again. After a release, a new press goes to the detector even
        // outside the pane, so a switch that lets go for a moment while the pointer has wandered
        // off is still noticed.
        pressed = true;
    }
    detector.add(event);
}

void HoldStage::at(uint32_t time) {
    now = time;
    // A button held steadily sends no further button reports, so the ticks have to tell the
    // detector how far the time has got. Without them a hold with a motionless mouse would not be
    // seen to complete.
    detector.at(time);
}

bool HoldStage::done() const {
    // The stage ends as soon as the hold is complete and does not wait for the button to come up.
    return detector.findings().completed;
}

PointerStageView HoldStage::view() const {
    PointerStageView view;
    view.mainText =
        translate(pane == kLeftPane ? "Hold the left button down in the left pane until the bar is "
                                      "full"
                                    : "Hold the right button down in the right pane until the bar "
                                      "is full");
    view.paneTexts[pane] = translate(pane == kLeftPane ? "Hold Left Button" : "Hold Right Button");
    // The window follows the hold at the latest tick, whereas check reports the longest one. After
    // an early release the two can therefore differ.
    const uint32_t held = detector.heldAt(now);
    const uint32_t asked = static_cast<uint32_t>(seconds) * 1000;
    const std::string format = translatedFormat("%d of %d s", FormatArgument::decimalNumber, 2);
    // Whole seconds are rounded down, so 2999 ms of a 5 s hold reads as 2 of 5.
    view.paneStatus[pane] = {formatText(format.c_str(), static_cast<int>(held / 1000), seconds),
                             done()};
    // Widened to 64 bits before the multiplication, as held * 100 would overflow 32 bits from
    // 42949673 ms on, about 12 hours. Example: 2500 ms of 5000 gives 250000 / 5000 = 50 percent.
    view.paneBar[pane] = static_cast<int>(static_cast<uint64_t>(held) * 100 / asked);
    return view;
}

FaultCheck HoldStage::check(bool ran) const {
    const CheckedButton& checked = checkedButton(button);
    const HoldFindings& found = detector.findings();
    FaultCheck check;
    check.name = "hold";
    check.button = checked.name;
    check.figures = {{"seconds", number(seconds)},
                     {"releases", number(found.releases)},
                     {"spuriousReleases", number(found.spuriousReleases)},
                     {"shortestReleaseMs", figureText(found.shortestReleaseMs)}};
    // Rounded down like the time in the window: a longest hold of 4999 ms is reported as 4 of 5 s,
    // so a hold that just fell short does not read as complete.
    const int heldSeconds = static_cast<int>(found.longestHoldMs / 1000);
    if (!ran) {
        check.outputLine = formatText(translatedFormat("%s: hold not run", kText).c_str(),
                                      shownName(checked).c_str());
    } else {
        std::string line =
            formatText(translatedFormat("%s: held %d of %d s, %d releases, %d spurious",
                                        Kinds{kText, kNumber, kNumber, kNumber, kNumber})
                           .c_str(),
                       shownName(checked).c_str(), heldSeconds, seconds, found.releases,
                       found.spuriousReleases);
        if (found.shortestReleaseMs >= 0) {
            line += formatText(translatedFormat(", shortest release %d ms", kNumber).c_str(),
                               static_cast<int>(found.shortestReleaseMs));
        }
        check.outputLine = line;
    }
    check.passed = true;
    // Spurious releases come first and fail the check even when the hold was completed afterwards.
    // Only without them does an unfinished or unreached hold give its own failure.
    if (found.spuriousReleases > 0) {
        failCheck(check, checked.releasedItself,
                  formatText(translatedFormat("%d releases while held were followed by a press "
                                              "within 12 ms (%s), errorCode=%x",
                                              Kinds{kNumber, kText, kCode})
                                 .c_str(),
                             found.spuriousReleases, millisecondsList(found.spuriousGaps).c_str(),
                             checked.releasedItselfCode));
    } else if (!ran || !found.completed) {
        failCheck(check, checked.holdNotCompleted,
                  formatText(translatedFormat("held %d of %d s, errorCode=%x",
                                              Kinds{kNumber, kNumber, kCode})
                                 .c_str(),
                             heldSeconds, seconds, checked.holdNotCompletedCode));
    }
    return check;
}

ButtonStage::ButtonStage(int button) : button(button), detector(button) {}

// No pane is compared here, unlike in the click and hold stages: a press counts wherever the
// pointer is.
void ButtonStage::input(const PointerInputEvent& event) {
    detector.add(event);
}

// Nothing in this stage depends on time, as the press itself ends it.
void ButtonStage::at(uint32_t) {}

bool ButtonStage::done() const {
    return detector.pressed();
}

PointerStageView ButtonStage::view() const {
    PointerStageView view;
    // Whatever is neither the middle nor the back button gets the text for the forward one, so a
    // further kind of button needs its own case here.
    view.mainText =
        translate(button == kPointerButtonMiddle ? "Press the middle button"
                  : button == kPointerButtonBack ? "Press the back button (on the side)"
                                                 : "Press the forward button (on the side)");
    return view;
}

FaultCheck ButtonStage::check(bool ran) const {
    const CheckedButton& checked = checkedButton(button);
    FaultCheck check;
    check.name = "buttons";
    check.button = checked.name;
    check.figures = {{"pressed", detector.pressed() ? "1" : "0"}};
    // Not having run is tested first, since a stage that was never reached has no press either and
    // would otherwise read as not pressed.
    const char* line = !ran                 ? "%s: not run"
                       : detector.pressed() ? "%s: pressed"
                                            : "%s: not pressed";
    check.outputLine =
        formatText(translatedFormat(line, kText).c_str(), shownName(checked).c_str());
    check.passed = true;
    // ran need not be tested: a stage that was not reached got no reports, so its button counts as
    // not pressed and the check fails as it should for a button that was asked for.
    if (!detector.pressed()) {
        failCheck(check, checked.notPressed,
                  formatText(translatedFormat("no press received, errorCode=%x", kCode).c_str(),
                             checked.notPressedCode));
    }
    return check;
}

WheelStage::WheelStage(int asked) : asked(asked), detector(asked) {}

void WheelStage::input(const PointerInputEvent& event) {
    detector.add(event);
}

void WheelStage::at(uint32_t time) {
    now = time;
}

// Only the upward steps are compared, because rolling up is the second half of the task. check
// still looks at both directions.
bool WheelStage::done() const {
    // A step just after the last one may still turn out to be a reversal.
    return detector.findings().upSteps >= asked && !detector.mayStillReverse(now);
}

PointerStageView WheelStage::view() const {
    const WheelFindings& found = detector.findings();
    PointerStageView view;
    // The detector says which direction is due, and the instruction and the progress line both
    // follow this one value, so they cannot contradict each other.
    const bool up = found.upPhase;
    view.mainText =
        formatText(translatedFormat(
                       up ? "Roll the wheel %d steps up" : "Roll the wheel %d steps down", kNumber)
                       .c_str(),
                   asked);
    view.progress = formatText(translatedFormat(up ? "%d of %d steps up" : "%d of %d steps down",
                                                FormatArgument::decimalNumber, 2)
                                   .c_str(),
                               up ? found.upSteps : found.downSteps, asked);
    return view;
}

FaultCheck WheelStage::check(bool ran) const {
    const WheelFindings& found = detector.findings();
    FaultCheck check;
    check.name = "wheel";
    check.figures = {{"asked", number(asked)},
                     {"downSteps", number(found.downSteps)},
                     {"upSteps", number(found.upSteps)},
                     {"reversed", number(found.reversed)}};
    // Five numbers go into this format in the order down, asked, up, asked, reversed. The asked
    // count appears twice because it applies to each direction.
    check.outputLine =
        !ran ? translate("wheel: not run")
             : formatText(translatedFormat("wheel: %d of %d steps down, %d of %d up, %d reversed",
                                           FormatArgument::decimalNumber, 5)
                              .c_str(),
                          found.downSteps, asked, found.upSteps, asked, found.reversed);
    check.passed = true;
    // Reversed steps take precedence over missing ones: 9 of 10 steps down with 1 reversed fail as
    // reversed. Without a reversal, falling short in either direction is enough to fail.
    if (found.reversed > 0) {
        failCheck(
            check, kWheelReversed,
            formatText(translatedFormat("%d steps went the other way within 100 ms of the step "
                                        "before (%s), errorCode=%x",
                                        Kinds{kNumber, kText, kCode})
                           .c_str(),
                       found.reversed, millisecondsList(found.reversalGaps).c_str(),
                       kWheelReversedCode));
    } else if (!ran || found.downSteps < asked || found.upSteps < asked) {
        failCheck(check, kWheelStepsMissing,
                  formatText(translatedFormat("received %d of %d steps down and %d of %d up, "
                                              "errorCode=%x",
                                              Kinds{kNumber, kNumber, kNumber, kNumber, kCode})
                                 .c_str(),
                             found.downSteps, asked, found.upSteps, asked, kWheelStepsMissingCode));
    }
    return check;
}

// The order of the push_back calls is the order in which the stages run and in which their checks
// are reported. With everything asked for there are eight: two for clicks, two for holds, three
// further buttons and the wheel. Counts of zero or less add no stage, and if nothing is asked the
// list is empty.
std::vector<std::unique_ptr<PointerStage>> pointerStages(int clickCount, int holdSeconds,
                                                         int buttonMask, int wheelSteps) {
    std::vector<std::unique_ptr<PointerStage>> stages;
    if (clickCount > 0) {
        stages.push_back(std::make_unique<ClickStage>(kPointerButtonLeft, kLeftPane, clickCount));
        stages.push_back(std::make_unique<ClickStage>(kPointerButtonRight, kRightPane, clickCount));
    }
    if (holdSeconds > 0) {
        stages.push_back(std::make_unique<HoldStage>(kPointerButtonLeft, kLeftPane, holdSeconds));
        stages.push_back(std::make_unique<HoldStage>(kPointerButtonRight, kRightPane, holdSeconds));
    }
    // The table fixes the order middle, back, forward whatever the mask. A mask of 5 is 4 + 1 and
    // gives the middle and forward buttons; bits that are not listed here are ignored.
    const std::pair<int, int> further[] = {{kCheckMiddleButton, kPointerButtonMiddle},
                                           {kCheckBackButton, kPointerButtonBack},
                                           {kCheckForwardButton, kPointerButtonForward}};
    for (const auto& [bit, button] : further) {
        if ((buttonMask & bit) != 0) {
            stages.push_back(std::make_unique<ButtonStage>(button));
        }
    }
    if (wheelSteps > 0) {
        stages.push_back(std::make_unique<WheelStage>(wheelSteps));
    }
    return stages;
}
