// durizer_xtest_play DISPLAY STEP...: plays pointer moves, button presses and releases and
// keys through XTEST at chosen times (see tests/support/xtest_script.h for the steps), for the
// window tests of the Windows build under Wine, whose X server is the same.
#include <X11/Xlib.h>

#include <cstdio>
#include <vector>

#include "support/xtest_script.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: durizer_xtest_play DISPLAY STEP...\n");
        return 2;
    }
    std::vector<XTestStep> steps;
    for (int i = 2; i < argc; ++i) {
        XTestStep step;
        if (!parseXTestStep(argv[i], step)) {
            std::fprintf(stderr, "durizer_xtest_play: not a step: %s\n", argv[i]);
            return 2;
        }
        steps.push_back(step);
    }
    Display* display = XOpenDisplay(argv[1]);
    if (display == nullptr) {
        std::fprintf(stderr, "durizer_xtest_play: cannot open display %s\n", argv[1]);
        return 1;
    }
    const bool played = playXTest(display, steps);
    XCloseDisplay(display);
    return played ? 0 : 1;
}
