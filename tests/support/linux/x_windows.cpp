/*
 * Reads window properties through Xlib, recognises the pointer test window among the root window's
 * children, and sends clicks to a window. The small readers copy what Xlib allocates into C++
 * objects and free it, so callers own nothing from Xlib. The search builds on them and looks only
 * once, so a caller waiting for the window has to repeat it.
 */
#include "support/linux/x_windows.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

std::string windowTitle(Display* display, Window window) {
    char* name = nullptr;
    std::string text;
    if (XFetchName(display, window, &name) != 0 && name != nullptr) {
        text = name;
    }
    if (name != nullptr) {
        XFree(name);
    }
    return text;
}

WindowClass windowClass(Display* display, Window window) {
    // Zeroed so that both pointers are null unless the call sets them. Each string is copied into
    // the result before it is freed.
    XClassHint hint{};
    WindowClass result;
    if (XGetClassHint(display, window, &hint) == 0) {
        return result;
    }
    result.resName = hint.res_name != nullptr ? hint.res_name : "";
    result.resClass = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    return result;
}

std::vector<Window> childWindows(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    // A window without children gives a null list, which ends as an empty vector, the same as a
    // failed query.
    if (XQueryTree(display, window, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
    }
    if (list != nullptr) {
        XFree(list);
    }
    return result;
}

bool isViewable(Display* display, Window window, XWindowAttributes& attributes) {
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

namespace {

// Mapped and moved to its place with its final size.
bool isLaidOut(Display* display, Window window, XWindowAttributes& attributes) {
    // A size of 1 in either direction counts as not yet laid out.
    return isViewable(display, window, attributes) && attributes.width > 1 && attributes.height > 1;
}

// Fills a local candidate and assigns it to the output only after every check has passed, so the
// caller's object is unchanged on false. The title is compared first, which spares other windows
// the remaining queries.
bool readPointerWindow(Display* display, Window window, FoundPointerWindow& found) {
    XWindowAttributes attributes;
    if (windowTitle(display, window) != kPointerWindowTitle ||
        !isViewable(display, window, attributes)) {
        return false;
    }
    FoundPointerWindow candidate;
    candidate.main = window;
    candidate.x = attributes.x;
    candidate.y = attributes.y;
    candidate.width = attributes.width;
    candidate.height = attributes.height;
    candidate.overrideRedirect = attributes.override_redirect != 0;
    candidate.title = kPointerWindowTitle;
    const WindowClass mainClass = windowClass(display, window);
    candidate.instanceName = mainClass.resName;
    candidate.className = mainClass.resClass;
    for (Window child : childWindows(display, window)) {
        XWindowAttributes pane;
        // One unfinished child rejects the whole window for this attempt, so a test never sees
        // final sizes for one pane only.
        if (!isLaidOut(display, child, pane)) {
            return false;
        }
        candidate.panes.push_back(
            {child, pane.x, pane.y, pane.width, pane.height, windowClass(display, child).resClass});
    }
    if (candidate.panes.size() != 2) {
        return false;
    }
    // The children arrive in stacking order, which says nothing about their position. Panes at x
    // 200 and x 0 are swapped here, so index 0 is the left one.
    std::sort(candidate.panes.begin(), candidate.panes.end(),
              [](const PaneWindow& a, const PaneWindow& b) { return a.x < b.x; });
    found = std::move(candidate);
    return true;
}

}  // namespace

bool findPointerWindow(Display* display, FoundPointerWindow& found) {
    for (Window window : childWindows(display, DefaultRootWindow(display))) {
        if (readPointerWindow(display, window, found)) {
            return true;
        }
    }
    return false;
}

void clickInWindow(Display* display, Window window, unsigned int button, int times) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        return;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = 0;
    // The motion event takes root coordinates. For a window 200 wide and 100 high whose origin
    // lies at (30, 40) on the root, the middle (100, 50) becomes (130, 90).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    for (int i = 0; i < times; ++i) {
        // Every press is paired with its release, so no button stays held down; two rounds send
        // press, release, press, release.
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    // Sends the buffered requests and waits until the server has processed them. False keeps
    // events already queued on this connection.
    XSync(display, False);
}
