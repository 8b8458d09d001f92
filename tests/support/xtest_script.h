#pragma once

// Pointer moves, button presses and releases and keys through XTEST at chosen times: each step
// waits its delay on the server itself, so the server's times of the events have exactly the
// gaps asked for, whatever the load on this side.

#include <X11/Xlib.h>

#include <string>
#include <vector>

struct XTestStep {
    enum Kind { move, press, release, key, moveBy } kind;
    int first = 0;   // move: x on the root window; moveBy: dx; press, release: the button
    int second = 0;  // move: y; moveBy: dy
    unsigned long delayMs = 0;  // after the step before, on the server
    std::string keyName;        // key: the keysym's name, pressed and released
    // The XTEST pointer of another master pointer (its name, "NAME XTEST pointer") that makes
    // a move, press or release; empty: the core one.
    std::string device;
};

XTestStep moveTo(int x, int y, unsigned long delayMs = 0);
XTestStep pressOf(int button, unsigned long delayMs);
XTestStep releaseOf(int button, unsigned long delayMs);
XTestStep keyOf(const std::string& keysymName, unsigned long delayMs = 0);
// A relative move: one motion report of (dx, dy) counts.
XTestStep moveBy(int dx, int dy, unsigned long delayMs);
// The same step made by another master pointer's XTEST device.
XTestStep byDevice(XTestStep step, const std::string& device);

// Relative moves of at most `stepPx` along each axis, `delayMs` apart, from (x0, y0) to
// (x1, y1).
std::vector<XTestStep> walkSteps(int x0, int y0, int x1, int y1, int stepPx, unsigned long delayMs);

// Adds a master pointer (with its keyboard) named `name`: its XTEST pointer is
// "NAME XTEST pointer", a second device for tests. False when the server refuses.
bool addMasterPointer(Display* display, const std::string& name);

// Clicks of one button: the first pressed `firstDelayMs` after the step before, each held
// `holdMs`, released `gapMs` before the next press.
std::vector<XTestStep> clickSteps(int button, int count, unsigned long firstDelayMs,
                                  unsigned long holdMs, unsigned long gapMs);

// Sends the steps and waits until the server has carried all of them out. False when the
// server has no XTEST or a step names an unknown key.
bool playXTest(Display* display, const std::vector<XTestStep>& steps);

// A step from its text: "move,X,Y[,DELAY]", "moveby,DX,DY,DELAY" (DX and DY may be
// negative), "press,BUTTON,DELAY", "release,BUTTON,DELAY", "key,NAME[,DELAY]". False for
// anything else.
bool parseXTestStep(const std::string& text, XTestStep& step);
