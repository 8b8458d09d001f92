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

// Moves the pointer to the middle of `window` and presses and releases `button` (1 left,
// 3 right) `times` times.
void clickInWindow(Display* display, Window window, unsigned int button, int times);
