#include "support/xtest_script.h"

#include <X11/extensions/XTest.h>

#include <cstdlib>
#include <sstream>

XTestStep moveTo(int x, int y, unsigned long delayMs) {
    return {XTestStep::move, x, y, delayMs, ""};
}

XTestStep pressOf(int button, unsigned long delayMs) {
    return {XTestStep::press, button, 0, delayMs, ""};
}

XTestStep releaseOf(int button, unsigned long delayMs) {
    return {XTestStep::release, button, 0, delayMs, ""};
}

XTestStep keyOf(const std::string& keysymName, unsigned long delayMs) {
    return {XTestStep::key, 0, 0, delayMs, keysymName};
}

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
    for (const XTestStep& step : steps) {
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
            case XTestStep::key: {
                const KeySym symbol = XStringToKeysym(step.keyName.c_str());
                const KeyCode code = symbol != NoSymbol ? XKeysymToKeycode(display, symbol) : 0;
                if (code == 0) {
                    return false;
                }
                XTestFakeKeyEvent(display, code, True, step.delayMs);
                XTestFakeKeyEvent(display, code, False, CurrentTime);
                break;
            }
        }
    }
    XSync(display, False);
    return true;
}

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
        return *end == '\0' && value >= 0;
    };
    long a = 0;
    long b = 0;
    long delay = 0;
    if (fields.empty()) {
        return false;
    }
    if (fields[0] == "move" && (fields.size() == 3 || fields.size() == 4) && number(1, a) &&
        number(2, b) && (fields.size() == 3 || number(3, delay))) {
        step = moveTo(static_cast<int>(a), static_cast<int>(b), static_cast<unsigned long>(delay));
        return true;
    }
    if ((fields[0] == "press" || fields[0] == "release") && fields.size() == 3 && number(1, a) &&
        number(2, delay)) {
        step = fields[0] == "press"
                   ? pressOf(static_cast<int>(a), static_cast<unsigned long>(delay))
                   : releaseOf(static_cast<int>(a), static_cast<unsigned long>(delay));
        return true;
    }
    if (fields[0] == "key" && (fields.size() == 2 || fields.size() == 3) && !fields[1].empty() &&
        (fields.size() == 2 || number(2, delay))) {
        step = keyOf(fields[1], static_cast<unsigned long>(delay));
        return true;
    }
    return false;
}
