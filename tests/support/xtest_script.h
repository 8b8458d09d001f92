#pragma once

// Pointer moves, button presses and releases and keys through XTEST at chosen times: each step
// waits its delay on the server itself, so the server's times of the events have exactly the
// gaps asked for, whatever the load on this side.

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct XTestStep {
    enum Kind { move, press, release, key } kind;
    int first = 0;              // move: x on the root window; press, release: the button
    int second = 0;             // move: y
    unsigned long delayMs = 0;  // after the step before, on the server
    std::string keyName;        // key: the keysym's name, pressed and released
};

XTestStep moveTo(int x, int y, unsigned long delayMs = 0);
XTestStep pressOf(int button, unsigned long delayMs);
XTestStep releaseOf(int button, unsigned long delayMs);
XTestStep keyOf(const std::string& keysymName, unsigned long delayMs = 0);

// Clicks of one button: the first pressed `firstDelayMs` after the step before, each held
// `holdMs`, released `gapMs` before the next press.
std::vector<XTestStep> clickSteps(int button, int count, unsigned long firstDelayMs,
                                  unsigned long holdMs, unsigned long gapMs);

// Sends the steps and waits until the server has carried all of them out. False when the
// server has no XTEST or a step names an unknown key.
bool playXTest(Display* display, const std::vector<XTestStep>& steps);

// A step from its text: "move,X,Y[,DELAY]", "press,BUTTON,DELAY", "release,BUTTON,DELAY",
// "key,NAME[,DELAY]". False for anything else.
bool parseXTestStep(const std::string& text, XTestStep& step);
