/*
 * Measures and draws single lines of UTF-8 text on X11 drawables, with Xft or with the font of the
 * caller's GC. The constructor settles which: a null xftFont sends measuring and drawing to the
 * core font, and draw also falls back to it when no XftDraw can be made for a drawable. Text is
 * cleaned through characterAt on either path before it reaches the X libraries. XftDraw objects
 * are kept per drawable in `draws` until forget or the destructor releases them, so the display
 * must still be open then.
 */
#include "platform/linux/x11_text.h"

namespace {

// Lies above 0x10ffff, so no decoded character equals it, and above 0xff, so latin1Of turns it
// into "?" without a test of its own.
constexpr uint32_t kNoCharacter = 0xffffffff;

// The character that starts at `at` and the bytes it takes; kNoCharacter for bytes that are
// no UTF-8 (an overlong form, a surrogate, a sequence cut short), which then take the lead
// byte and the continuation bytes after it.
uint32_t characterAt(const std::string& text, size_t at, size_t& used) {
    const auto lead = static_cast<unsigned char>(text[at]);
    used = 1;
    if (lead < 0x80) {
        return lead;
    }
    // A stray continuation byte (0x80 to 0xbf) and a lead from 0xf8 up get length 0 and are used
    // up alone.
    const size_t length = lead >= 0xf8   ? 0
                          : lead >= 0xf0 ? 4
                          : lead >= 0xe0 ? 3
                          : lead >= 0xc0 ? 2
                                         : 0;
    if (length == 0) {
        return kNoCharacter;
    }
    // The mask keeps the lead's payload bits. For C3 A4 the length is 2 and the mask 0x1f: 0xC3
    // leaves 3, and (3 << 6) | 0x24 is 0xE4, "ä".
    uint32_t code = lead & (0x7f >> length);
    for (; used < length && at + used < text.size(); ++used) {
        const auto next = static_cast<unsigned char>(text[at + used]);
        if ((next & 0xc0) != 0x80) {
            // The byte that breaks the sequence is not counted in `used`, so the next call starts
            // with it.
            break;
        }
        code = (code << 6) | (next & 0x3f);
    }
    // Smallest code that needs each length; anything lower is overlong. C0 80 decodes to 0, below
    // 0x80, and is refused.
    static const uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (used != length || code < kSmallest[length] || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff)) {
        return kNoCharacter;
    }
    return code;
}

}  // namespace

std::string latin1Of(const std::string& utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    size_t used = 0;
    // characterAt sets `used` to at least 1, also for bad bytes, so the loop always advances.
    for (size_t at = 0; at < utf8.size(); at += used) {
        const uint32_t code = characterAt(utf8, at, used);
        shown += code <= 0xff ? static_cast<char>(code) : '?';
    }
    return shown;
}

std::string validUtf8Of(const std::string& utf8) {
    std::string valid;
    valid.reserve(utf8.size());
    size_t used = 0;
    for (size_t at = 0; at < utf8.size(); at += used) {
        if (characterAt(utf8, at, used) == kNoCharacter) {
            // One "?" replaces the whole bad sequence: E2 82 followed by "A" becomes "?A".
            valid += '?';
        } else {
            valid.append(utf8, at, used);
        }
    }
    return valid;
}

X11Text::X11Text(Display* display, int screen, GC gc, X11TextFonts fonts)
    : display(display), screen(screen), gc(gc) {
    // Queried through the GC, the structure describes a font this object did not load, so the
    // destructor frees only the information and leaves the font itself alone.
    coreFont = XQueryFont(display, XGContextFromGC(gc));
    if (fonts == X11TextFonts::coreOnly) {
        return;
    }
    // As large as the core font: its line height as the face's size in pixels.
    const double pixelSize = coreFont != nullptr ? coreFont->ascent + coreFont->descent : 13;
    // The argument list is variadic: pixelSize has to be a double to match XftTypeDouble, and the
    // null ends the list.
    xftFont = XftFontOpen(display, screen, XFT_FAMILY, XftTypeString, "sans-serif", XFT_PIXEL_SIZE,
                          XftTypeDouble, pixelSize, nullptr);
}

X11Text::~X11Text() {
    for (const auto& [drawable, draw] : draws) {
        XftDrawDestroy(draw);
    }
    if (xftFont != nullptr) {
        XftFontClose(display, xftFont);
    }
    if (coreFont != nullptr) {
        XFreeFontInfo(nullptr, coreFont, 1);
    }
}

int X11Text::height() const {
    if (xftFont != nullptr) {
        return xftFont->ascent + xftFont->descent;
    }
    return coreFont != nullptr ? coreFont->ascent + coreFont->descent : 13;
}

int X11Text::ascent() const {
    if (xftFont != nullptr) {
        return xftFont->ascent;
    }
    return coreFont != nullptr ? coreFont->ascent : 10;
}

int X11Text::width(const std::string& text) const {
    if (xftFont != nullptr) {
        const std::string valid = validUtf8Of(text);
        XGlyphInfo extents{};
        XftTextExtentsUtf8(display, xftFont, reinterpret_cast<const FcChar8*>(valid.data()),
                           static_cast<int>(valid.size()), &extents);
        // xOff is the advance rather than the inked width, so trailing blanks count.
        return extents.xOff;
    }
    const std::string shown = latin1Of(text);
    return coreFont != nullptr ? XTextWidth(coreFont, shown.c_str(), static_cast<int>(shown.size()))
                               : 0;
}

void X11Text::draw(Drawable drawable, int x, int top, const std::string& text, uint32_t rgb,
                   unsigned long pixel) {
    XftDraw* target = xftFont != nullptr ? drawOn(drawable) : nullptr;
    if (target == nullptr) {
        drawCore(drawable, x, top, text, pixel);
        return;
    }
    XftColor colour{};
    colour.pixel = pixel;
    // Xft takes 16 bits per channel; times 257 repeats the byte, so 0x1f becomes 0x1f1f and 0xff
    // the full 0xffff.
    colour.color.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
    colour.color.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
    colour.color.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
    colour.color.alpha = 0xffff;
    const std::string valid = validUtf8Of(text);
    // Both libraries place text by its baseline, hence the ascent added to `top`.
    XftDrawStringUtf8(target, &colour, xftFont, x, top + ascent(),
                      reinterpret_cast<const FcChar8*>(valid.data()),
                      static_cast<int>(valid.size()));
}

void X11Text::drawCore(Drawable drawable, int x, int top, const std::string& text,
                       unsigned long pixel) {
    const std::string shown = latin1Of(text);
    // The caller's GC keeps this foreground afterwards.
    XSetForeground(display, gc, pixel);
    XDrawString(display, drawable, gc, x, top + ascent(), shown.c_str(),
                static_cast<int>(shown.size()));
}

// Entries are found by id alone, so one left behind would be used again if X gave the same id to a
// new drawable. A drawable never drawn on is ignored.
void X11Text::forget(Drawable drawable) {
    const auto found = draws.find(drawable);
    if (found != draws.end()) {
        XftDrawDestroy(found->second);
        draws.erase(found);
    }
}

XftDraw* X11Text::drawOn(Drawable drawable) {
    const auto found = draws.find(drawable);
    if (found != draws.end()) {
        return found->second;
    }
    XftDraw* draw = XftDrawCreate(display, drawable, DefaultVisual(display, screen),
                                  DefaultColormap(display, screen));
    // A failure is not stored, so the next draw on this drawable tries again.
    if (draw != nullptr) {
        draws[drawable] = draw;
    }
    return draw;
}
