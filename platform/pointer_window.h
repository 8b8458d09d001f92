#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pointer_input.h"

// The full-screen pointer test window. The platform opens the window and its two panes, paints
// what the client says and delivers button presses in the panes, the devices' timed reports,
// the Escape key and timer ticks; every rule (pane sizes, counting, what the texts and status
// lines say, when to close) is the client's.

// A picture ready for the screen: rows from top to bottom, one 0xRRGGBB value per pixel.
struct PointerPicture {
    int id = 0;
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};

struct PointerPaneRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

enum class PointerButton { left, right, other };

inline constexpr int kLeftPane = 0;
inline constexpr int kRightPane = 1;

// What the window shows and does. Texts are final (already translated).
struct PointerWindowSetup {
    std::string mainClass;  // also the title of the main window
    std::string paneClass;
    std::string mainText;      // centred in the main window when it opens
    std::string paneTexts[2];  // left pane, right pane, when it opens
    std::vector<PointerPicture> pictures;
    int neutralPicture = 0;            // what a pane shows after the flash
    uint32_t tickMilliseconds = 500;   // timer period
    uint32_t flashMilliseconds = 100;  // how long a pane shows its first picture
    // Status lines (the presses under each pane's text, the time left and the progress under
    // the main text) and the panes' bars are drawn in these colours, 0xRRGGBB; the
    // instructions stay black.
    uint32_t statusColour = 0x1f4fa0;
    uint32_t passedColour = 0x007a00;
};

// The line under a pane's text.
struct PointerPaneStatus {
    std::string text;
    bool passed = false;  // drawn in the passed colour
};

// A square the pointer is to enter, drawn on the main window.
struct PointerTarget {
    enum State { waiting, next, reached };
    PointerPaneRect rect;
    State state = waiting;
};

// What changed since the backend last asked: the main window's text lines, a pane with its
// picture flash, only a pane's status line and bar, or the targets (and with them whether the
// panes are shown).
struct PointerRepaint {
    bool mainLines = false;
    bool panes[2] = {false, false};
    bool paneStatus[2] = {false, false};
    bool targets = false;
};

// The portable side of the window, called on the thread that runs the window.
class PointerWindowClient {
  public:
    virtual ~PointerWindowClient() = default;
    // Pane rectangles for a main window client area of width x height on a screen that is
    // screenWidth pixels wide; panes[kLeftPane], panes[kRightPane].
    virtual void layoutPanes(int screenWidth, int width, int height,
                             PointerPaneRect panes[2]) const = 0;
    // The pane text stands this many text heights above the pane's bottom.
    virtual int paneTextLines(int screenWidth) const = 0;
    // The picture a pane shows first when it paints.
    virtual int shownPicture() const = 0;
    // The text centred in the main window, and each pane's text.
    virtual std::string mainText() const = 0;
    virtual std::string paneText(int pane) const = 0;
    // Drawn one text line below the pane's text, whenever the pane paints.
    virtual PointerPaneStatus paneStatus(int pane) const = 0;
    // How full the bar one line below a pane's status line is, 0 to 100; -1: no bar.
    virtual int paneBar(int pane) const = 0;
    // Drawn centred one text line below the main text, whenever the main window paints and
    // again after every tick that leaves the window open.
    virtual std::string timeLeftText() const = 0;
    // Drawn centred one line below the time left, whenever the main window's lines paint.
    virtual std::string progressText() const = 0;
    // Drawn centred one line below the progress, likewise.
    virtual std::string noticeText() const = 0;
    // Squares drawn on the main window, in its coordinates. While there are any, the panes
    // are hidden.
    virtual std::vector<PointerTarget> targets() const = 0;
    // The window is open and gets the devices' reports from now on; `now` is the time on the
    // clock of the input events.
    virtual void windowOpened(uint32_t now) = 0;
    // The name of a device (and its device node, where the system names one), given once
    // before its first report.
    virtual void sourceNamed(int source, const std::string& name, const std::string& node) = 0;
    // A button went down inside pane kLeftPane or kRightPane. True: the pane repaints.
    virtual bool buttonPressed(int pane, PointerButton button) = 0;
    // A device's report, anywhere on the screen, in the order the window system gave them.
    virtual void inputEvent(const PointerInputEvent& event) = 0;
    // The timer fired; `now` is the time on the clock of the input events. True: the window
    // closes and the run returns.
    virtual bool timerTick(uint32_t now) = 0;
    // The Escape key went down while the window had the keyboard. True: the window closes now,
    // without waiting for the next tick, and the run returns. Other keys are not delivered.
    virtual bool escapePressed() = 0;
    // What has to be painted again because of the calls since the last time it was asked
    // (beyond what buttonPressed and timerTick say); asked after each of them.
    virtual PointerRepaint takeRepaint() = 0;
};

class PointerWindowBackend {
  public:
    virtual ~PointerWindowBackend() = default;
    // Opens the window and runs it until the client closes it, on the calling thread. False
    // when no window could be opened; failure then says why in the system's words (X11: the
    // display that was tried; Win32: the system's message, empty when it gives none).
    virtual bool run(const PointerWindowSetup& setup, PointerWindowClient& client,
                     std::string& failure) = 0;
};

// The system's window backend.
PointerWindowBackend& systemPointerWindowBackend();
