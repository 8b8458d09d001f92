#pragma once

// The texts of the pointer window on X11. They are UTF-8 (a translation's umlauts and
// accents): Xft draws them in a sans-serif face as large as the server's default font; when Xft
// has no font, that core font draws their Latin-1 form.

#include <X11/Xft/Xft.h>
#include <X11/Xlib.h>

#include <cstdint>
#include <map>
#include <string>

enum class X11TextFonts { xftFirst, coreOnly };

class X11Text {
  public:
    // `gc` draws with the core font; it stays the caller's and must outlive this object.
    X11Text(Display* display, int screen, GC gc, X11TextFonts fonts = X11TextFonts::xftFirst);
    ~X11Text();
    X11Text(const X11Text&) = delete;
    X11Text& operator=(const X11Text&) = delete;

    bool drawsWithXft() const { return xftFont != nullptr; }
    // Ascent + descent: the height of a line.
    int height() const;
    int ascent() const;
    // The advance of `text` as drawn.
    int width(const std::string& text) const;
    // Draws `text` with the top of its line at `top`, from `x` on; `rgb` is 0xRRGGBB, `pixel` the
    // same colour as the drawable's visual takes it (for the core font).
    void draw(Drawable drawable, int x, int top, const std::string& text, uint32_t rgb,
              unsigned long pixel);
    // Lets go of what drawing on `drawable` keeps; before the drawable is destroyed.
    void forget(Drawable drawable);

  private:
    XftDraw* drawOn(Drawable drawable);
    void drawCore(Drawable drawable, int x, int top, const std::string& text, unsigned long pixel);

    Display* display;
    int screen;
    GC gc;
    XFontStruct* coreFont = nullptr;
    XftFont* xftFont = nullptr;
    std::map<Drawable, XftDraw*> draws;
};

// What a core font (ISO 8859-1) can draw of a UTF-8 text: characters beyond Latin-1, and
// bytes that are no UTF-8, become "?".
std::string latin1Of(const std::string& utf8);

// The text with each byte that is no UTF-8 as "?" (Xft would end the text at it).
std::string validUtf8Of(const std::string& utf8);
