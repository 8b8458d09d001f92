/*
 * Builds, parses and plays scripts of pointer and key input for an X display. Small builders fill
 * one XTestStep each, walkSteps and clickSteps string them into sequences, and parseXTestStep
 * turns a comma-separated text into a step through the same builders. playXTest sends the steps in
 * order through XTEST, to the core pointer and keyboard or, when a step names a device, to that
 * XInput device. The step's kind decides whether `first` and `second` hold a position, an offset
 * or a button number.
 */
#include "support/xtest_script.h"

#include <X11/extensions/XInput.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>

XTestStep moveTo(int x, int y, unsigned long delayMs) {
    return {XTestStep::move, x, y, delayMs, "", ""};
}

XTestStep pressOf(int button, unsigned long delayMs) {
    return {XTestStep::press, button, 0, delayMs, "", ""};
}

XTestStep releaseOf(int button, unsigned long delayMs) {
    return {XTestStep::release, button, 0, delayMs, "", ""};
}

XTestStep keyOf(const std::string& keysymName, unsigned long delayMs) {
    return {XTestStep::key, 0, 0, delayMs, keysymName, ""};
}

XTestStep moveBy(int dx, int dy, unsigned long delayMs) {
    return {XTestStep::moveBy, dx, dy, delayMs, "", ""};
}

// Works on a copy, so it can wrap a builder directly, as in byDevice(pressOf(1, 0), name).
XTestStep byDevice(XTestStep step, const std::string& device) {
    step.device = device;
    return step;
}

// The steps are relative, so the pointer must already be at (x0, y0), and stepPx must be positive
// for the loop to end. Each axis moves by at most stepPx until it arrives: from (0, 0) to (25, 10)
// with stepPx 10 the offsets are (10, 10), (10, 0) and (5, 0). Equal start and end give no steps.
std::vector<XTestStep> walkSteps(int x0, int y0, int x1, int y1, int stepPx,
                                 unsigned long delayMs) {
    std::vector<XTestStep> steps;
    int x = x0;
    int y = y0;
    while (x != x1 || y != y1) {
        const int dx = std::clamp(x1 - x, -stepPx, stepPx);
        const int dy = std::clamp(y1 - y, -stepPx, stepPx);
        steps.push_back(moveBy(dx, dy, delayMs));
        x += dx;
        y += dy;
    }
    return steps;
}

bool addMasterPointer(Display* display, const std::string& name) {
    XIAddMasterInfo add{};
    add.type = XIAddMaster;
    add.name = const_cast<char*>(name.c_str());
    add.send_core = True;
    add.enable = True;
    // Success means that the request was sent; a refusal by the server arrives as an X error, at
    // the latest during the XSync below.
    const bool added =
        XIChangeHierarchy(display, reinterpret_cast<XIAnyHierarchyChangeInfo*>(&add), 1) == Success;
    XSync(display, False);
    return added;
}

// Each delay counts from the step before. Two clicks with delays 100, 20 and 50 give press after
// 100, release after 20, press after 50, release after 20.
std::vector<XTestStep> clickSteps(int button, int count, unsigned long firstDelayMs,
                                  unsigned long holdMs, unsigned long gapMs) {
    std::vector<XTestStep> steps;
    for (int i = 0; i < count; ++i) {
        steps.push_back(pressOf(button, i == 0 ? firstDelayMs : gapMs));
        steps.push_back(releaseOf(button, holdMs));
    }
    return steps;
}

bool playXTest(Display* display, const std::vector<XTestStep>& steps) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (display == nullptr || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
        return false;
    }
    // Other master pointers' XTEST devices, opened through XInput 1 for XTEST's device calls.
    std::map<std::string, XDevice*> devices;
    // Opens a device at its first use and keeps it in the map, so later steps with the same name
    // reuse it. Null when no listed device has that name or it cannot be opened.
    auto deviceNamed = [&](const std::string& name) -> XDevice* {
        auto found = devices.find(name);
        if (found != devices.end()) {
            return found->second;
        }
        XDevice* opened = nullptr;
        int count = 0;
        if (XDeviceInfo* list = XListInputDevices(display, &count)) {
            for (int i = 0; i < count && opened == nullptr; ++i) {
                if (list[i].name != nullptr && name == list[i].name) {
                    opened = XOpenDevice(display, list[i].id);
                }
            }
            XFreeDeviceList(list);
        }
        devices[name] = opened;
        return opened;
    };
    bool played = true;
    for (const XTestStep& step : steps) {
        if (!step.device.empty()) {
            XDevice* device = deviceNamed(step.device);
            if (device == nullptr) {
                played = false;
                break;
            }
            if (step.kind == XTestStep::press || step.kind == XTestStep::release) {
                XTestFakeDeviceButtonEvent(display, device, static_cast<unsigned int>(step.first),
                                           step.kind == XTestStep::press, nullptr, 0, step.delayMs);
            } else {
                int axes[2] = {step.first, step.second};
                // The axes start at number 0, x then y; they are offsets for moveBy and a position
                // otherwise.
                XTestFakeDeviceMotionEvent(display, device, step.kind == XTestStep::moveBy, 0, axes,
                                           2, step.delayMs);
            }
            continue;
        }
        switch (step.kind) {
            case XTestStep::move:
                XTestFakeMotionEvent(display, DefaultScreen(display), step.first, step.second,
                                     step.delayMs);
                break;
            case XTestStep::press:
            case XTestStep::release:
                XTestFakeButtonEvent(display, static_cast<unsigned int>(step.first),
                                     step.kind == XTestStep::press, step.delayMs);
                break;
            case XTestStep::moveBy:
                XTestFakeRelativeMotionEvent(display, step.first, step.second, step.delayMs);
                break;
            case XTestStep::key: {
                const KeySym symbol = XStringToKeysym(step.keyName.c_str());
                // Keycode 0 stands for no key: either the name is unknown or the keyboard map has
                // no key for the symbol.
                const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
                if (code == 0) {
                    played = false;
                    // This leaves only the switch; the check of `played` after it ends the loop.
                    break;
                }
                XTestFakeKeyEvent(display, code, True, step.delayMs);
                // CurrentTime is 0, so the release follows the press without a delay.
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                break;
            }
        }
        if (!played) {
            break;
        }
    }
    // Also reached after a failed step, so the steps before it still get to the server, and before
    // their devices are closed.
    XSync(display, False);
    for (const auto& [name, device] : devices) {
        if (device != nullptr) {
            XCloseDevice(display, device);
        }
    }
    return played;
}

// Accepts "move,x,y" with an optional delay, "moveby,dx,dy,delay", "press" or "release" with
// button and delay, and "key,name" with an optional delay. `step` is written only on success.
bool parseXTestStep(const std::string& text, XTestStep& step) {
    std::vector<std::string> fields;
    std::istringstream in(text);
    for (std::string field; std::getline(in, field, ',');) {
        fields.push_back(field);
    }
    auto number = [&](size_t index, long& value) {
        if (index >= fields.size() || fields[index].empty()) {
            return false;
        }
        char* end = nullptr;
        value = std::strtol(fields[index].c_str(), &end, 10);
        // strtol must have used the whole field, so "12x" is refused, and so is "-3".
        return *end == '\0' && value >= 0;
    };
    long a = 0;
    long b = 0;
    long delay = 0;
    // The branches below read fields[0], which an empty text does not have.
    if (fields.empty()) {
        return false;
    }
    if (fields[0] == "move" && (fields.size() == 3 || fields.size() == 4) && number(1, a) &&
        number(2, b) && (fields.size() == 3 || number(3, delay))) {
        step = moveTo(static_cast<int>(a), static_cast<int>(b), static_cast<unsigned long>(delay));
        return true;
    }
    // Offsets may be negative: "moveby,-5,3,10" moves 5 left and 3 down after 10 ms.
    auto signedNumber = [&](size_t index, long& value) {
        if (index >= fields.size() || fields[index].empty()) {
            return false;
        }
        char* end = nullptr;
        value = std::strtol(fields[index].c_str(), &end, 10);
        return *end == '\0';
    };
    if (fields[0] == "moveby" && fields.size() == 4 && signedNumber(1, a) && signedNumber(2, b) &&
        number(3, delay)) {
        step = moveBy(static_cast<int>(a), static_cast<int>(b), static_cast<unsigned long>(delay));
        return true;
    }
    if ((fields[0] == "press" || fields[0] == "release") && fields.size() == 3 && number(1, a) &&
        number(2, delay)) {
        step = fields[0] == "press"
                   ? pressOf(static_cast<int>(a), static_cast<unsigned long>(delay))
                   : releaseOf(static_cast<int>(a), static_cast<unsigned long>(delay));
        return true;
    }
    // With two fields `delay` keeps its initial 0. The key name is not looked up here; an unknown
    // one makes playXTest fail.
    if (fields[0] == "key" && (fields.size() == 2 || fields.size() == 3) && !fields[1].empty() &&
        (fields.size() == 2 || number(2, delay))) {
        step = keyOf(fields[1], static_cast<unsigned long>(delay));
        return true;
    }
    return false;
}
