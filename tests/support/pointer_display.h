#pragma once

// Test helpers for the pointer test window: a second X connection that finds the window on a
// private Xvfb server (support/linux/xvfb_server.h) and presses buttons in its panes with XTEST.

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/x11_text.h"
#include "support/linux/x_windows.h"
#include "support/linux/xvfb_server.h"

// A second connection to the server, for looking at the window and pressing buttons. It draws
// the texts it looks for as the window does (Xft, or the core font when Xft has none), or with
// `fonts` coreOnly in the core font.
class PointerWindowDriver {
  public:
    explicit PointerWindowDriver(const std::string& displayName,
                                 X11TextFonts fonts = X11TextFonts::xftFirst);
    ~PointerWindowDriver();
    PointerWindowDriver(const PointerWindowDriver&) = delete;
    PointerWindowDriver& operator=(const PointerWindowDriver&) = delete;

    bool connected() const { return display != nullptr && !lost; }
    Display* connection() const { return display; }

    // Waits (up to timeoutSeconds) until the window titled "MousePointerTestData" and both of
    // its panes are viewable. False when it did not appear.
    bool waitForWindow(FoundPointerWindow& found, double timeoutSeconds = 20);
    // Whether a viewable window with that title still exists.
    bool windowShown();
    // Moves the pointer to the middle of `window` and clicks `button` (1 left, 3 right).
    void click(Window window, unsigned int button, int times = 1);
    // Presses and releases the key; it goes to the window that has the keyboard.
    void pressKey(KeySym key);
    // The window's pixels as 0xRRGGBB, rows top to bottom; empty when it cannot be read.
    std::vector<uint32_t> pixels(Window window, int width, int height);
    // The same for the part of a window or pixmap that starts at (x, y).
    std::vector<uint32_t> pixels(Drawable drawable, int x, int y, int width, int height);
    // Ascent + descent and ascent of the window's font.
    int fontHeight() const;
    int ascent() const;
    // Width of `text` in the window's font.
    int textWidth(const std::string& text) const;
    // Whether the texts are drawn with Xft.
    bool drawsWithXft() const;
    // Waits (up to timeoutSeconds) until the line of `window` whose top-left corner is (x, top)
    // shows exactly `text` in the window's font, in any colour on white: every pixel of the
    // text's box is coloured where the glyphs are and white elsewhere. A timeout of 0 looks
    // once.
    bool waitForText(Window window, int x, int top, const std::string& text,
                     double timeoutSeconds = 10);

  private:
    // Which pixels of the text's box the glyphs cover, rows top to bottom.
    std::vector<bool> glyphMask(const std::string& text, int width);

    Display* display = nullptr;
    bool lost = false;  // the server went away
    std::unique_ptr<X11Text> texts;
};
