/*
 * Looks at the pointer window and sends it input over an X connection of its own. The constructor
 * opens the connection and builds the text renderer on it; a failed open leaves both null, which
 * connected() reports as false. waitForText has glyphMask render the expected text into a pixmap,
 * reads that back through pixels(), and compares the result with the window's own pixels until
 * they agree or time runs out.
 */
#include "support/pointer_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "support/linux/x_windows.h"

namespace {

constexpr uint32_t kWhite = 0xffffff;

// Xlib calls this after an I/O error in place of its default, which ends the process. `lost` is
// the driver's flag, so connected() turns false and the waiting loops stop.
void markLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

}  // namespace

PointerWindowDriver::PointerWindowDriver(const std::string& displayName, X11TextFonts fonts) {
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return;
    }
    // Xlib keeps the address of `lost`, so the driver must not move while the connection is open;
    // the deleted copy operations see to that.
    XSetIOErrorExitHandler(display, markLost, &lost);
    texts = std::make_unique<X11Text>(display, DefaultScreen(display),
                                      DefaultGC(display, DefaultScreen(display)), fonts);
}

PointerWindowDriver::~PointerWindowDriver() {
    // The renderer was built on this connection and must go before it is closed. Left to member
    // destruction, it would go only after XCloseDisplay.
    texts.reset();
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

bool PointerWindowDriver::waitForWindow(FoundPointerWindow& found, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    // The deadline is tested before the first look, so a timeout of 0 gives false without
    // searching, unlike in waitForText.
    while (connected() && std::chrono::steady_clock::now() < deadline) {
        if (findPointerWindow(display, found)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool PointerWindowDriver::windowShown() {
    if (!connected()) {
        return false;
    }
    for (Window window : childWindows(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        if (windowTitle(display, window) == kPointerWindowTitle &&
            isViewable(display, window, attributes)) {
            return true;
        }
    }
    return false;
}

void PointerWindowDriver::click(Window window, unsigned int button, int times) {
    if (connected()) {
        clickInWindow(display, window, button, times);
    }
}

std::vector<uint32_t> PointerWindowDriver::pixels(Window window, int width, int height) {
    return pixels(window, 0, 0, width, height);
}

std::vector<uint32_t> PointerWindowDriver::pixels(Drawable drawable, int x, int y, int width,
                                                  int height) {
    std::vector<uint32_t> result;
    if (!connected()) {
        return result;
    }
    XImage* image = XGetImage(display, drawable, x, y, width, height, AllPlanes, ZPixmap);
    // Null means the server refused the read, for example because the window is no longer
    // viewable; callers see that as an empty vector.
    if (image == nullptr) {
        return result;
    }
    result.reserve(static_cast<size_t>(width) * height);
    // These x and y hide the parameters, which XGetImage has already applied: (0, 0) in the image
    // is (x, y) in the drawable.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            result.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xffffff));
        }
    }
    XDestroyImage(image);
    return result;
}

void PointerWindowDriver::pressKey(KeySym key) {
    if (!connected()) {
        return;
    }
    KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    // Waits until the server has processed both key events, so they are not left in the output
    // buffer.
    XSync(display, False);
}

int PointerWindowDriver::fontHeight() const {
    return texts != nullptr ? texts->height() : 0;
}

int PointerWindowDriver::ascent() const {
    return texts != nullptr ? texts->ascent() : 0;
}

int PointerWindowDriver::textWidth(const std::string& text) const {
    return texts != nullptr ? texts->width(text) : 0;
}

bool PointerWindowDriver::drawsWithXft() const {
    return texts != nullptr && texts->drawsWithXft();
}

// Drawn on this server with the window's font, so the glyphs are those the window draws.
std::vector<bool> PointerWindowDriver::glyphMask(const std::string& text, int width) {
    std::vector<bool> mask;
    int height = fontHeight();
    int screen = DefaultScreen(display);
    Window root = RootWindow(display, screen);
    Pixmap canvas = XCreatePixmap(display, root, width, height, DefaultDepth(display, screen));
    GC gc = XCreateGC(display, canvas, 0, nullptr);
    XSetForeground(display, gc, WhitePixel(display, screen));
    // A new pixmap has undefined contents, so it is filled with white before the text is drawn.
    XFillRectangle(display, canvas, gc, 0, 0, width, height);
    texts->draw(canvas, 0, 0, text, 0x000000, BlackPixel(display, screen));
    std::vector<uint32_t> drawn = pixels(canvas, width, height);
    texts->forget(canvas);
    XFreeGC(display, gc);
    XFreePixmap(display, canvas);
    for (uint32_t pixel : drawn) {
        // Whatever is not pure white counts as glyph, antialiased edges included: 0x000000 and
        // 0xf0f0f0 both give true.
        mask.push_back(pixel != kWhite);
    }
    return mask;
}

bool PointerWindowDriver::waitForText(Window window, int x, int top, const std::string& text,
                                      double timeoutSeconds) {
    int width = textWidth(text);
    // Without a renderer the width is 0, and X does not allow a pixmap of that size.
    if (!connected() || width <= 0) {
        return false;
    }
    std::vector<bool> mask = glyphMask(text, width);
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    while (connected()) {
        std::vector<uint32_t> shown = pixels(window, x, top, width, fontHeight());
        bool same = !shown.empty() && shown.size() == mask.size();
        for (size_t i = 0; same && i < shown.size(); ++i) {
            // Only white or not white is compared, so the window may draw the text in another
            // colour than the black of the mask.
            same = (shown[i] != kWhite) == mask[i];
        }
        if (same) {
            return true;
        }
        // Tested after the comparison, so the window is read at least once even with a timeout of
        // 0.
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
