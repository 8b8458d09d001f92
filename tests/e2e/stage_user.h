#pragma once

// The user at the screen during the pointer test's fault checks: finds the window, passes its
// panes, waits for what the main text asks and answers it through XTEST at chosen times.

#include <string>
#include <vector>

#include "support/pointer_display.h"
#include "support/xtest_script.h"

namespace e2e {

inline constexpr int kWheelUp = 4;
inline constexpr int kWheelDown = 5;

class StageUser {
  public:
    explicit StageUser(const std::string& displayName);

    bool ready();
    // Both panes pressed twice: the panes pass and the stages begin at the next tick.
    void passPanes();
    // Waits until the main text asks for this.
    bool asked(const std::string& text);
    // Waits until the line under the progress says this.
    bool noticed(const std::string& text);
    // The steps with the pointer first moved to the middle of a pane (-1: of the window).
    void play(int pane, std::vector<XTestStep> steps);
    // The steps from wherever the pointer is.
    void playHere(const std::vector<XTestStep>& steps);
    // The middle of a pane (-1: of the window), on the root window.
    int middleX(int pane) const;
    int middleY(int pane) const;
    void pressEscape();
    // A second master pointer: its XTEST pointer "NAME XTEST pointer" is another device.
    bool addPointer(const std::string& name);
    // Both click stages, `count` clean clicks 200 ms apart each.
    void cleanClicks(int count);

  private:
    PointerWindowDriver driver;
    FoundPointerWindow window;
};

// Wheel steps (a press and release of button 4 up or 5 down), 150 ms apart.
std::vector<XTestStep> wheelSteps(int button, int count, unsigned long firstDelayMs);
std::vector<XTestStep> joined(const std::vector<std::vector<XTestStep>>& parts);

}  // namespace e2e
