#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

// What a test's own connection reads from the windows on an X display, and the clicks it
// makes there with XTEST.

// The title of the pointer test's main window.
inline constexpr const char* kPointerWindowTitle = "MousePointerTestData";

// The window's title (WM_NAME); empty when it has none.
std::string windowTitle(Display* display, Window window);

// The window's class hint (WM_CLASS): the instance and the class name; empty when it has none.
struct WindowClass {
    std::string resName;
    std::string resClass;
};
WindowClass windowClass(Display* display, Window window);

// The window's children, bottom first.
std::vector<Window> childWindows(Display* display, Window window);

// Whether the window is mapped and viewable; its attributes in `attributes`.
bool isViewable(Display* display, Window window, XWindowAttributes& attributes);

// The pointer test window as a test finds it: the main window and its two panes.
struct PaneWindow {
    Window window = 0;
    int x = 0;  // relative to the main window
    int y = 0;
    int width = 0;
    int height = 0;
    std::string className;
};

struct FoundPointerWindow {
    Window main = 0;
    int width = 0;
    int height = 0;
    int x = 0;
    int y = 0;
    bool overrideRedirect = false;
    std::string title;
    std::string instanceName;  // WM_CLASS: the instance, then the class
    std::string className;
    std::vector<PaneWindow> panes;  // ordered by x: left pane first
};

// Looks once for a viewable top-level window titled kPointerWindowTitle whose two children
// are laid out (viewable, with their final size). False when there is none yet.
bool findPointerWindow(Display* display, FoundPointerWindow& found);

// Moves the pointer to the middle of `window` and presses and releases `button` (1 left,
// 3 right) `times` times.
void clickInWindow(Display* display, Window window, unsigned int button, int times);
