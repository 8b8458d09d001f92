// The pointer test window on X11: an override-redirect window over the whole screen with two
// child panes, a timer made from the wait on the X connection, and painting with the GC's
// default font.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <string>
#include <thread>

#include "platform/pointer_window.h"

namespace {

using Clock = std::chrono::steady_clock;

// Xlib ignores the value returned here. A refused request is noticed through the result of calls
// that have one, such as XQueryTree.
int ignoreXError(Display*, XErrorEvent*) {
    return 0;
}

// Returning lets Xlib go on to the connection's exit handler below instead of ending the
// process.
int ignoreIoError(Display*) {
    return 0;
}

// Runs inside whichever Xlib call finds the connection broken, so the event loop tests the flag
// again between calls. The pointer is the address of the window's connectionLost.
void markConnectionLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

// The bit position and width of a visual's colour mask.
void maskShift(unsigned long mask, int& shift, int& bits) {
    // A mask of 0xf800 gives shift 11 and 5 bits.
    shift = 0;
    bits = 0;
    // Without this return the first loop would never end, as a zero mask has no set bit to stop
    // at.
    if (mask == 0) {
        return;
    }
    while ((mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    while ((mask & 1) != 0) {
        mask >>= 1;
        ++bits;
    }
}

// Fits a channel value of 0 to 255 into the width of its mask: 255 becomes 31 with 5 bits and 1020
// with 10 bits, before the shift moves it into place.
unsigned long scaleChannel(uint32_t value, int shift, int bits) {
    unsigned long scaled = bits >= 8 ? value << (bits - 8) : value >> (8 - bits);
    return scaled << shift;
}

// Events do not paint; they set dirty flags, and the loop in run() paints once the queue is empty.
// The client decides the pane layout, the texts and when to close. The display, setup and client
// are borrowed and must outlive the object.
class X11PointerWindow {
  public:
    // Makes no X request, so the caller can register the handler for a lost connection before
    // run() creates the windows.
    X11PointerWindow(Display* display, const PointerWindowSetup& setup, PointerWindowClient& client)
        : display(display), setup(setup), client(client) {}

    ~X11PointerWindow() {
        for (auto& entry : images) {
            // Also frees the pixel buffer that makeImage allocated.
            XDestroyImage(entry.second);
        }
        if (font != nullptr) {
            // XQueryFont on a GC only describes its font, so there is a description to free but no
            // font to close.
            XFreeFontInfo(nullptr, font, 1);
        }
        if (gc != nullptr) {
            XFreeGC(display, gc);
        }
        if (main != 0) {
            // The panes are children of this window and go with it.
            XDestroyWindow(display, main);
        }
        if (cursor != 0) {
            XFreeCursor(display, cursor);
        }
        XSync(display, False);
    }

    // Runs until the client closes the window or the connection to the server is lost.
    void run() {
        create();
        Clock::time_point nextTick = Clock::now() + period();
        while (!connectionLost) {
            // Draining the queue first lets several exposures end in one repaint. Testing closing
            // here keeps later events from a client that has already closed the window.
            while (!connectionLost && !closing && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            if (closing) {
                return;
            }
            paintDirty();
            Clock::time_point now = Clock::now();
            if (now >= nextTick) {
                if (client.timerTick()) {
                    return;
                }
                timeLeftDirty = true;
                // Like a window-system timer: ticks missed while busy are not made up.
                nextTick += period();
                // With a period of 100 ms, a tick due at 1000 but handled at 1250 moves to 1100,
                // which is also past, so the next one is set to 1350.
                if (nextTick <= now) {
                    nextTick = now + period();
                }
                // Goes round again before waiting, so that the new time left is painted at once.
                continue;
            }
            // Painting makes round trips that can move events from the socket into Xlib's queue.
            // The poll below would not see those and would sleep although there is work.
            if (connectionLost || XPending(display) > 0) {
                continue;
            }
            // Rounded up, since a remaining 0.4 ms cut to 0 would make the loop spin until the
            // tick is due.
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - now);
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            // The result is not needed: after an event, a timeout or an interruption the loop
            // examines everything again.
            poll(&connection, 1, static_cast<int>(wait.count()));
        }
    }

    // Set when Xlib finds the connection broken; Xlib would end the process otherwise.
    bool connectionLost = false;

  private:
    Display* display;
    const PointerWindowSetup& setup;
    PointerWindowClient& client;
    int screen = 0;
    int screenWidth = 0;
    int screenHeight = 0;
    Window main = 0;
    // The size last laid out, against which ConfigureNotify is compared.
    int mainWidth = 0;
    int mainHeight = 0;
    // The index of a pane is also its index in setup.paneTexts and its number in calls to the
    // client.
    Window panes[2] = {0, 0};
    bool paneDirty[2] = {false, false};
    bool mainDirty = false;
    bool timeLeftDirty = false;
    // Set after the first mapping, so that a later MapNotify does not take the focus again.
    bool focused = false;
    bool closing = false;  // the client closed the window from an event
    Cursor cursor = 0;
    GC gc = nullptr;
    XFontStruct* font = nullptr;
    // Owned images by picture id; a picture that could not be made has no entry.
    std::map<int, XImage*> images;
    bool trueColour = false;
    int shifts[3] = {0, 0, 0};  // red, green, blue
    int bits[3] = {0, 0, 0};
    std::map<uint32_t, unsigned long> allocated;  // colours taken from the default colormap

    Clock::duration period() const {
        // A period of zero would leave a tick due on every pass, and the loop would never wait.
        return std::chrono::milliseconds(std::max<uint32_t>(setup.tickMilliseconds, 1));
    }

    void create() {
        screen = DefaultScreen(display);
        screenWidth = DisplayWidth(display, screen);
        screenHeight = DisplayHeight(display, screen);
        Window root = RootWindow(display, screen);
        cursor = XCreateFontCursor(display, XC_left_ptr);

        XSetWindowAttributes attributes{};
        attributes.background_pixel = WhitePixel(display, screen);
        // The window manager leaves such a window alone, so it gets no focus from there;
        // bringToFront sets it.
        attributes.override_redirect = True;
        attributes.cursor = cursor;
        // StructureNotifyMask brings the MapNotify and ConfigureNotify events that handle() relies
        // on.
        attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask;
        main = XCreateWindow(
            display, root, 0, 0, screenWidth, screenHeight, 0, CopyFromParent, InputOutput,
            CopyFromParent, CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
        name(main, setup.mainClass, setup.mainClass);

        // The panes do not select key presses, so a key pressed with the pointer over a pane
        // passes up to the main window.
        attributes.event_mask = ExposureMask | ButtonPressMask;
        for (Window& pane : panes) {
            // The server refuses a window of zero size, so the panes start at 1 by 1 until
            // layout() places them.
            pane = XCreateWindow(display, main, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWCursor | CWEventMask, &attributes);
            name(pane, "", setup.paneClass);
        }
        layout(screenWidth, screenHeight);

        gc = XCreateGC(display, main, 0, nullptr);
        font = XQueryFont(display, XGContextFromGC(gc));
        // Must come before the pictures are made, because pixelOf needs the masks read here.
        readVisual();
        for (const PointerPicture& picture : setup.pictures) {
            if (XImage* image = makeImage(picture)) {
                images[picture.id] = image;
            }
        }

        // The panes are mapped first, so they become visible together with the main window.
        XMapSubwindows(display, main);
        XMapRaised(display, main);
        XFlush(display);
    }

    void name(Window window, const std::string& title, const std::string& className) {
        XStoreName(display, window, title.c_str());
        XClassHint hint;
        // XSetClassHint only reads the strings; the casts are needed because the fields of
        // XClassHint are not const.
        hint.res_name = const_cast<char*>(className.c_str());
        hint.res_class = const_cast<char*>(className.c_str());
        XSetClassHint(display, window, &hint);
    }

    void layout(int width, int height) {
        mainWidth = width;
        mainHeight = height;
        PointerPaneRect rects[2];
        // The client computes both rectangles; sides below 1 are raised to 1 afterwards, as the
        // server accepts no empty window.
        client.layoutPanes(screenWidth, width, height, rects);
        for (int i = 0; i < 2; ++i) {
            XMoveResizeWindow(display, panes[i], rects[i].x, rects[i].y,
                              std::max(rects[i].width, 1), std::max(rects[i].height, 1));
            paneDirty[i] = true;
        }
    }

    // Raised and focused once it is viewable; then whatever carries the title is raised too.
    void bringToFront() {
        // The server refuses the focus to a window that is not viewable, which is why this waits
        // for MapNotify.
        XSetInputFocus(display, main, RevertToParent, CurrentTime);
        Window root = RootWindow(display, screen);
        Window rootReturn;
        Window parent;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display, root, &rootReturn, &parent, &children, &count) != 0) {
            // XQueryTree lists the children from bottom to top, so counting down finds the topmost
            // window with the title. A count of 3 visits 2, 1, 0; a count of 0 visits none.
            for (unsigned int i = count; i-- > 0;) {
                char* title = nullptr;
                bool match = XFetchName(display, children[i], &title) != 0 && title != nullptr &&
                             setup.mainClass == title;
                if (title != nullptr) {
                    XFree(title);
                }
                if (match) {
                    XRaiseWindow(display, children[i]);
                    break;
                }
            }
            if (children != nullptr) {
                XFree(children);
            }
        }
        focused = true;
    }

    // Gives -1 for the main window or one that is not ours; callers must test for it before
    // indexing.
    int paneOf(Window window) const {
        for (int i = 0; i < 2; ++i) {
            if (panes[i] == window) {
                return i;
            }
        }
        return -1;
    }

    void handle(const XEvent& event) {
        switch (event.type) {
            case MapNotify:
                if (event.xmap.window == main && !focused) {
                    bringToFront();
                }
                break;
            case ConfigureNotify:
                // Restacking reports the same size again; only a new size moves the panes.
                if (event.xconfigure.window == main && (event.xconfigure.width != mainWidth ||
                                                        event.xconfigure.height != mainHeight)) {
                    layout(event.xconfigure.width, event.xconfigure.height);
                }
                break;
            case Expose:
                // A nonzero count announces more exposures of the same window. Painting covers the
                // whole pane or text, so waiting for the last one is enough.
                if (event.xexpose.count == 0) {
                    int pane = paneOf(event.xexpose.window);
                    if (pane >= 0) {
                        paneDirty[pane] = true;
                    } else if (event.xexpose.window == main) {
                        mainDirty = true;
                    }
                }
                break;
            case KeyPress: {
                // XLookupKeysym takes a non-const pointer, hence the copy.
                XKeyEvent key = event.xkey;
                // Index 0 is the key's symbol without modifiers, so Escape also counts with Shift
                // held.
                if (XLookupKeysym(&key, 0) == XK_Escape && client.escapePressed()) {
                    closing = true;
                }
                break;
            }
            case ButtonPress: {
                int pane = paneOf(event.xbutton.window);
                if (pane < 0) {
                    break;
                }
                // Further buttons, such as the wheel's 4 and 5, reach the client as other.
                PointerButton button = event.xbutton.button == Button1   ? PointerButton::left
                                       : event.xbutton.button == Button3 ? PointerButton::right
                                                                         : PointerButton::other;
                if (client.buttonPressed(pane, button)) {
                    paneDirty[pane] = true;
                }
                break;
            }
            default:
                break;
        }
    }

    // Without a font description, fixed measures keep the lines apart, and textWidth gives 0, so
    // centred text starts at the middle.
    int textHeight() const { return font != nullptr ? font->ascent + font->descent : 13; }
    int textAscent() const { return font != nullptr ? font->ascent : 10; }

    int textWidth(const std::string& text) const {
        return font != nullptr ? XTextWidth(font, text.c_str(), static_cast<int>(text.size())) : 0;
    }

    void drawText(Window window, int x, int top, const std::string& text, unsigned long colour) {
        XSetForeground(display, gc, colour);
        // XDrawString expects the baseline, so the ascent is added to the top edge.
        XDrawString(display, window, gc, x, top + textAscent(), text.c_str(),
                    static_cast<int>(text.size()));
    }

    void paintDirty() {
        if (mainDirty) {
            mainDirty = false;
            // paintMain draws the time left as well, so a separate pass would only repeat it.
            timeLeftDirty = false;
            paintMain();
        }
        if (timeLeftDirty) {
            timeLeftDirty = false;
            paintTimeLeft();
            XFlush(display);
        }
        for (int i = 0; i < 2; ++i) {
            if (paneDirty[i]) {
                paneDirty[i] = false;
                paintPane(i);
            }
        }
    }

    void paintMain() {
        XWindowAttributes area;
        if (XGetWindowAttributes(display, main, &area) == 0) {
            return;
        }
        const std::string& text = setup.mainText;
        // In an area 1920 wide, a text 200 wide starts at 960 - 100 = 860.
        drawText(main, area.width / 2 - textWidth(text) / 2, area.height / 2, text,
                 BlackPixel(display, screen));
        paintTimeLeft();
        XFlush(display);
    }

    // The line under the main text, cleared first since the new text may be shorter. The
    // panes are children of the main window, so the clearing leaves them alone.
    void paintTimeLeft() {
        // With a height of 1080 and lines of 13, the strip starts at 540 + 13 = 553.
        int top = mainHeight / 2 + textHeight();
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, main, gc, 0, top, std::max(mainWidth, 1), textHeight());
        std::string text = client.timeLeftText();
        drawText(main, mainWidth / 2 - textWidth(text) / 2, top, text, pixelOf(setup.statusColour));
    }

    // Shows the client's current picture for the flash time, then the neutral one, and writes the
    // two text lines over it. The wait blocks the event loop, so events and ticks are held up
    // until it ends.
    void paintPane(int pane) {
        Window window = panes[pane];
        XWindowAttributes area;
        if (XGetWindowAttributes(display, window, &area) == 0) {
            return;
        }
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, window, gc, 0, 0, area.width, area.height);
        drawPicture(window, client.shownPicture());
        // Without this flush the picture could stay in Xlib's buffer during the sleep and never be
        // seen.
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(setup.flashMilliseconds));
        drawPicture(window, setup.neutralPicture);
        // The text block ends at the lower edge: a height of 400 with 2 lines of 13 puts the
        // pane's text at 374 and the status at 387.
        int top = area.height - client.paneTextLines(screenWidth) * textHeight();
        drawText(window, 0, top, setup.paneTexts[pane], BlackPixel(display, screen));
        PointerPaneStatus status = client.paneStatus(pane);
        drawText(window, 0, top + textHeight(), status.text,
                 pixelOf(status.passed ? setup.passedColour : setup.statusColour));
        XFlush(display);
    }

    void drawPicture(Window window, int id) {
        // An id without an image draws nothing and leaves the pane as it is.
        auto found = images.find(id);
        if (found == images.end()) {
            return;
        }
        XImage* image = found->second;
        XPutImage(display, window, gc, image, 0, 0, 0, 0, image->width, image->height);
    }

    XImage* makeImage(const PointerPicture& picture) {
        // The sides are tested first, so the product is formed from positive numbers. A 4 by 3
        // picture must bring exactly 12 pixels, or the loops below would read past the end.
        if (picture.width <= 0 || picture.height <= 0 ||
            picture.pixels.size() != static_cast<size_t>(picture.width) * picture.height) {
            return nullptr;
        }
        Visual* visual = DefaultVisual(display, screen);
        int depth = DefaultDepth(display, screen);
        // Four bytes per pixel hold the rows of any depth up to 32. The buffer comes from calloc
        // because XDestroyImage releases it with free.
        char* data = static_cast<char*>(std::calloc(static_cast<size_t>(picture.width) * 4,
                                                    static_cast<size_t>(picture.height)));
        if (data == nullptr) {
            return nullptr;
        }
        XImage* image = XCreateImage(display, visual, depth, ZPixmap, 0, data, picture.width,
                                     picture.height, 32, 0);
        if (image == nullptr) {
            // The buffer belongs to the image only once that exists, so here it is freed by hand.
            std::free(data);
            return nullptr;
        }
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x) {
                // XPutPixel stores the value in the image's own pixel size and byte order.
                XPutPixel(image, x, y,
                          pixelOf(picture.pixels[static_cast<size_t>(y) * picture.width + x]));
            }
        }
        return image;
    }

    void readVisual() {
        Visual* visual = DefaultVisual(display, screen);
        trueColour = visual->c_class == TrueColor;
        maskShift(visual->red_mask, shifts[0], bits[0]);
        maskShift(visual->green_mask, shifts[1], bits[1]);
        maskShift(visual->blue_mask, shifts[2], bits[2]);
    }

    unsigned long pixelOf(uint32_t rgb) {
        if (!trueColour) {
            return colormapPixel(rgb);
        }
        // With masks 0xf800, 0x07e0 and 0x001f, the colour 0xff8000 gives 0xf800 for red, 0x0400
        // for green and 0 for blue, together 0xfc00.
        return scaleChannel((rgb >> 16) & 0xff, shifts[0], bits[0]) |
               scaleChannel((rgb >> 8) & 0xff, shifts[1], bits[1]) |
               scaleChannel(rgb & 0xff, shifts[2], bits[2]);
    }

    // Displays without true colour get the nearest colour the default colormap can give.
    unsigned long colormapPixel(uint32_t rgb) {
        // Pictures ask pixel by pixel, so the cache saves a round trip to the server for every
        // repeated colour.
        auto found = allocated.find(rgb);
        if (found != allocated.end()) {
            return found->second;
        }
        XColor colour{};
        // Multiplying by 257 spreads 0 to 255 over the full 16 bits: 0x80 becomes 0x8080 and 0xff
        // becomes 0xffff.
        colour.red = static_cast<unsigned short>(((rgb >> 16) & 0xff) * 257);
        colour.green = static_cast<unsigned short>(((rgb >> 8) & 0xff) * 257);
        colour.blue = static_cast<unsigned short>((rgb & 0xff) * 257);
        colour.flags = DoRed | DoGreen | DoBlue;
        unsigned long pixel = BlackPixel(display, screen);
        if (XAllocColor(display, DefaultColormap(display, screen), &colour) != 0) {
            pixel = colour.pixel;
        }
        // The black fallback is stored too, so a refused colour is not requested again.
        allocated[rgb] = pixel;
        return pixel;
    }
};

// The connection of one window run, with the error handlers that go with it.
class Connection {
  public:
    // Takes over the display and closes it at the end. The two handlers apply to the whole
    // process, so the previous ones are kept for restoring.
    explicit Connection(Display* display)
        : display(display),
          previous(XSetErrorHandler(ignoreXError)),
          previousIo(XSetIOErrorHandler(ignoreIoError)) {}
    ~Connection() {
        // Closed while the ignoring handlers are still in place, since closing can itself report
        // errors.
        XCloseDisplay(display);
        XSetIOErrorHandler(previousIo);
        XSetErrorHandler(previous);
    }
    // A copy would close the display and restore the handlers a second time.
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

  private:
    Display* display;
    // Neither a request refused by the server nor a lost server may end the host process.
    XErrorHandler previous;
    XIOErrorHandler previousIo;
};

class X11PointerWindowBackend : public PointerWindowBackend {
  public:
    // Blocks until the window is closed or the connection lost, and returns true in both cases;
    // false means that no display could be opened.
    bool run(const PointerWindowSetup& setup, PointerWindowClient& client,
             std::string& failure) override {
        // The name XOpenDisplay will try, taken from the DISPLAY variable, so that a failure can
        // tell which display was meant.
        const char* displayName = XDisplayName(nullptr);
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            failure = displayName != nullptr ? displayName : "";
            return false;
        }
        // Declared before the window so that it is destroyed after it: the window's destructor
        // still needs an open display.
        Connection connection(display);
        X11PointerWindow window(display, setup, client);
        XSetIOErrorExitHandler(display, markConnectionLost, &window.connectionLost);
        window.run();
        return true;
    }
};

}  // namespace

PointerWindowBackend& dvmPointerWindowBackend() {
    // Created at the first call and shared by all callers; it keeps no state between runs.
    static X11PointerWindowBackend backend;
    return backend;
}
