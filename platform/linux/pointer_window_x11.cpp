// The pointer test window on X11: an override-redirect window over the whole screen with two
// child panes, a timer made from the wait on the X connection, and texts drawn with Xft (or the
// GC's default font when Xft has none, platform/linux/x11_text.h). The devices' reports come as
// XInput2 raw button and motion events selected on the root window (with the server's time and
// the device that sent them), the pointer's position from XInput2 motion events of the window,
// or, on a server without XInput2, as the core button events of the window.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/x11_text.h"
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

uint32_t steadyMilliseconds() {
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
            .count());
}

// The server's time now, from the times of the events it sent: the least delayed event seen
// tells the offset between its clock and ours best, and an estimate that lags a little only
// makes the rules wait a little longer.
class ServerClock {
  public:
    void saw(Time serverTime) {
        const uint32_t offset = static_cast<uint32_t>(serverTime) - steadyMilliseconds();
        if (!known || static_cast<int32_t>(offset - bestOffset) > 0) {
            bestOffset = offset;
            known = true;
        }
    }
    uint32_t now() const { return steadyMilliseconds() + bestOffset; }

  private:
    bool known = false;
    uint32_t bestOffset = 0;
};

constexpr uint32_t kBlack = 0x000000;

// X11's buttons 4 to 7 are the wheel: 4 up, 5 down, 6 and 7 sideways.
bool isWheelButton(unsigned int button) {
    return button >= 4 && button <= 7;
}

class X11PointerWindow {
  public:
    // Makes no X request, so the caller can register the handler for a lost connection before
    // run() creates the windows.
    X11PointerWindow(Display* display, const PointerWindowSetup& setup, PointerWindowClient& client)
        : display(display), setup(setup), client(client) {}

    ~X11PointerWindow() {
        for (auto& entry : images) {
            XDestroyImage(entry.second);
        }
        textDrawing.reset();
        if (gc != nullptr) {
            XFreeGC(display, gc);
        }
        if (main != 0) {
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
            while (!connectionLost && !closing && XPending(display) > 0) {
                XEvent event;
                XNextEvent(display, &event);
                handle(event);
            }
            deliverPendingMotion();
            takeRepaint();
            if (closing) {
                return;
            }
            paintDirty();
            Clock::time_point now = Clock::now();
            if (now >= nextTick) {
                if (client.timerTick(serverClock.now())) {
                    return;
                }
                takeRepaint();
                timeLeftDirty = true;
                // Like a window-system timer: ticks missed while busy are not made up.
                nextTick += period();
                if (nextTick <= now) {
                    nextTick = now + period();
                }
                continue;
            }
            if (connectionLost || XPending(display) > 0) {
                continue;
            }
            auto wait = std::chrono::ceil<std::chrono::milliseconds>(nextTick - now);
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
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
    int mainWidth = 0;
    int mainHeight = 0;
    Window panes[2] = {0, 0};
    PointerPaneRect paneRects[2];
    bool paneDirty[2] = {false, false};
    bool statusDirty[2] = {false, false};
    bool mainDirty = false;
    bool linesDirty = false;
    bool timeLeftDirty = false;
    int xiOpcode = -1;  // -1: no XInput2, the core events stand in
    ServerClock serverClock;
    bool openedSaid = false;
    int pointerX = -1;  // where the pointer is, on the root window
    int pointerY = -1;
    std::map<int, std::pair<int, int>> masterPointers;  // each master pointer's position
    std::map<int, bool> namedSources;  // devices named to the client: whether they are absolute
    std::map<int, std::pair<double, double>> lastAbsolute;  // an absolute device's last values
    // A raw motion report waits for the motion event that gives its pointer's position.
    bool motionPending = false;
    PointerInputEvent pendingMotion;
    int pendingMaster = 0;
    std::vector<PointerTarget> shownTargets;
    bool targetsDirty = false;
    bool panesHidden = false;
    bool focused = false;
    bool closing = false;  // the client closed the window from an event
    Cursor cursor = 0;
    GC gc = nullptr;
    std::unique_ptr<X11Text> textDrawing;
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
        attributes.override_redirect = True;
        attributes.cursor = cursor;
        // Motion tells where the pointer is; property changes bring the server's time early.
        attributes.event_mask = ExposureMask | StructureNotifyMask | KeyPressMask |
                                PointerMotionMask | PropertyChangeMask;
        main = XCreateWindow(
            display, root, 0, 0, screenWidth, screenHeight, 0, CopyFromParent, InputOutput,
            CopyFromParent, CWBackPixel | CWOverrideRedirect | CWCursor | CWEventMask, &attributes);
        name(main, setup.mainClass, setup.mainClass);

        attributes.event_mask = ExposureMask | ButtonPressMask;
        for (Window& pane : panes) {
            pane = XCreateWindow(display, main, 0, 0, 1, 1, 0, CopyFromParent, InputOutput,
                                 CopyFromParent, CWBackPixel | CWCursor | CWEventMask, &attributes);
            name(pane, "", setup.paneClass);
        }
        layout(screenWidth, screenHeight);

        gc = XCreateGC(display, main, 0, nullptr);
        textDrawing = std::make_unique<X11Text>(display, screen, gc);
        readVisual();
        for (const PointerPicture& picture : setup.pictures) {
            if (XImage* image = makeImage(picture)) {
                images[picture.id] = image;
            }
        }

        selectDeviceReports();
        XMapSubwindows(display, main);
        XMapRaised(display, main);
        notePointer();
        XFlush(display);
    }

    // Raw button events of every master pointer on the root window, with the source device;
    // without XInput2 2.0, the core presses and releases of the window and its panes.
    void selectDeviceReports() {
        int event = 0;
        int error = 0;
        int opcode = 0;
        int major = 2;
        int minor = 2;
        if (XQueryExtension(display, "XInputExtension", &opcode, &event, &error) != 0 &&
            XIQueryVersion(display, &major, &minor) == Success) {
            unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(bits, XI_RawButtonPress);
            XISetMask(bits, XI_RawButtonRelease);
            XISetMask(bits, XI_RawMotion);
            XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
            // Each master pointer's position; it takes the place of the core motion events.
            unsigned char motionBits[XIMaskLen(XI_LASTEVENT)] = {};
            XISetMask(motionBits, XI_Motion);
            XIEventMask motionMask{XIAllMasterDevices, static_cast<int>(sizeof motionBits),
                                   motionBits};
            if (XISelectEvents(display, RootWindow(display, screen), &mask, 1) == Success &&
                XISelectEvents(display, main, &motionMask, 1) == Success) {
                xiOpcode = opcode;
                return;
            }
        }
        XSelectInput(display, main,
                     ExposureMask | StructureNotifyMask | KeyPressMask | PointerMotionMask |
                         PropertyChangeMask | ButtonPressMask | ButtonReleaseMask);
        for (Window pane : panes) {
            XSelectInput(display, pane, ExposureMask | ButtonPressMask | ButtonReleaseMask);
        }
    }

    void notePointer() {
        Window root = 0;
        Window child = 0;
        int x = 0;
        int y = 0;
        unsigned int buttons = 0;
        if (XQueryPointer(display, RootWindow(display, screen), &root, &child, &pointerX, &pointerY,
                          &x, &y, &buttons) == 0) {
            pointerX = pointerY = -1;
        }
    }

    // The pane at a position on the root; the main window lies at the root's origin.
    int paneAt(int x, int y) const {
        for (int i = 0; i < 2; ++i) {
            const PointerPaneRect& r = paneRects[i];
            if (!panesHidden && x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) {
                return i;
            }
        }
        return -1;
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
        client.layoutPanes(screenWidth, width, height, paneRects);
        for (int i = 0; i < 2; ++i) {
            XMoveResizeWindow(display, panes[i], paneRects[i].x, paneRects[i].y,
                              std::max(paneRects[i].width, 1), std::max(paneRects[i].height, 1));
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

    void handle(XEvent& event) {
        if (event.type != GenericEvent) {
            deliverPendingMotion();
        }
        switch (event.type) {
            case GenericEvent:
                rawEvent(event.xcookie);
                break;
            case MotionNotify:
                serverClock.saw(event.xmotion.time);
                pointerX = event.xmotion.x_root;
                pointerY = event.xmotion.y_root;
                break;
            case PropertyNotify:
                serverClock.saw(event.xproperty.time);
                sayOpened(event.xproperty.time);
                break;
            case ButtonRelease:
                coreButton(event.xbutton, PointerInputKind::release);
                break;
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
                serverClock.saw(event.xkey.time);
                XKeyEvent key = event.xkey;
                if (XLookupKeysym(&key, 0) == XK_Escape && client.escapePressed()) {
                    closing = true;
                }
                break;
            }
            case ButtonPress: {
                coreButton(event.xbutton, PointerInputKind::press);
                int pane = paneOf(event.xbutton.window);
                if (pane < 0) {
                    break;
                }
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
        takeRepaint();
    }

    void rawEvent(XGenericEventCookie& cookie) {
        if (cookie.extension != xiOpcode || XGetEventData(display, &cookie) == 0) {
            return;
        }
        if (cookie.evtype == XI_Motion) {
            pointerMoved(*static_cast<const XIDeviceEvent*>(cookie.data));
        } else {
            deliverPendingMotion();
        }
        if (cookie.evtype == XI_RawButtonPress || cookie.evtype == XI_RawButtonRelease) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie.data);
            serverClock.saw(raw->time);
            deliver(raw->time, raw->sourceid, raw->deviceid, static_cast<unsigned int>(raw->detail),
                    cookie.evtype == XI_RawButtonPress ? PointerInputKind::press
                                                       : PointerInputKind::release);
        } else if (cookie.evtype == XI_RawMotion) {
            rawMotion(*static_cast<const XIRawEvent*>(cookie.data));
        }
        XFreeEventData(display, &cookie);
    }

    // A device's own counts along x and y (valuators 0 and 1), without acceleration; an
    // absolute device's as the change from its last values. Reports of other axes alone (the
    // scroll valuators) are no motion.
    void rawMotion(const XIRawEvent& raw) {
        serverClock.saw(raw.time);
        double values[2] = {0, 0};
        bool present[2] = {false, false};
        const double* value = raw.raw_values;
        for (int axis = 0; axis < raw.valuators.mask_len * 8; ++axis) {
            if (XIMaskIsSet(raw.valuators.mask, axis)) {
                if (axis < 2) {
                    values[axis] = *value;
                    present[axis] = true;
                }
                ++value;
            }
        }
        if (!present[0] && !present[1]) {
            return;
        }
        const bool absolute = nameSource(raw.sourceid);
        if (absolute) {
            auto [last, firstReport] = lastAbsolute.try_emplace(raw.sourceid, values[0], values[1]);
            for (int axis = 0; axis < 2; ++axis) {
                double& before = axis == 0 ? last->second.first : last->second.second;
                const double now = present[axis] ? values[axis] : before;
                values[axis] = firstReport ? 0 : now - before;
                before = now;
            }
        }
        PointerInputEvent input;
        input.time = static_cast<uint32_t>(raw.time);
        input.source = raw.sourceid;
        input.kind = PointerInputKind::motion;
        // No mouse moves a million counts in one report; beyond that the value is no count.
        input.dx = static_cast<int>(std::lround(std::clamp(values[0], -1e6, 1e6)));
        input.dy = static_cast<int>(std::lround(std::clamp(values[1], -1e6, 1e6)));
        motionPending = true;
        pendingMotion = input;
        pendingMaster = raw.deviceid;
    }

    // The motion event that follows a raw one gives its pointer's position.
    void pointerMoved(const XIDeviceEvent& motion) {
        serverClock.saw(motion.time);
        pointerX = static_cast<int>(motion.root_x);
        pointerY = static_cast<int>(motion.root_y);
        masterPointers[motion.deviceid] = {pointerX, pointerY};
        if (motionPending && pendingMotion.source == motion.sourceid &&
            pendingMotion.time == static_cast<uint32_t>(motion.time)) {
            deliverPendingMotion();
        }
    }

    void deliverPendingMotion() {
        if (!motionPending) {
            return;
        }
        motionPending = false;
        PointerInputEvent input = pendingMotion;
        place(input, pendingMaster);
        sayOpened(input.time);
        client.inputEvent(input);
    }

    // The position of the report's pointer (its master device), and the pane under it.
    void place(PointerInputEvent& input, int master) {
        auto found = masterPointers.find(master);
        if (found == masterPointers.end() && master > 0) {
            found = queryMasterPointer(master);
        }
        if (found != masterPointers.end()) {
            input.positioned = true;
            input.x = found->second.first;
            input.y = found->second.second;
        } else if (pointerX >= 0) {
            input.positioned = true;
            input.x = pointerX;
            input.y = pointerY;
        }
        input.pane = input.positioned ? paneAt(input.x, input.y) : -1;
    }

    std::map<int, std::pair<int, int>>::iterator queryMasterPointer(int master) {
        Window root = 0;
        Window child = 0;
        double rootX = 0;
        double rootY = 0;
        double x = 0;
        double y = 0;
        XIButtonState buttons{};
        XIModifierState modifiers{};
        XIGroupState group{};
        if (XIQueryPointer(display, master, RootWindow(display, screen), &root, &child, &rootX,
                           &rootY, &x, &y, &buttons, &modifiers, &group) == 0) {
            return masterPointers.end();
        }
        XFree(buttons.mask);
        return masterPointers
            .insert_or_assign(master, std::pair{static_cast<int>(rootX), static_cast<int>(rootY)})
            .first;
    }

    // Names a device to the client before its first report; whether its axes are absolute.
    bool nameSource(int source) {
        const auto known = namedSources.find(source);
        if (known != namedSources.end()) {
            return known->second;
        }
        std::string name;
        bool absolute = false;
        int count = 0;
        if (XIDeviceInfo* info = XIQueryDevice(display, source, &count)) {
            if (count > 0) {
                name = info->name != nullptr ? info->name : "";
                for (int i = 0; i < info->num_classes; ++i) {
                    const auto* valuator = reinterpret_cast<XIValuatorClassInfo*>(info->classes[i]);
                    if (info->classes[i]->type == XIValuatorClass && valuator->number == 0) {
                        absolute = valuator->mode == XIModeAbsolute;
                    }
                }
            }
            XIFreeDeviceInfo(info);
        }
        namedSources[source] = absolute;
        client.sourceNamed(source, name, deviceNode(source));
        return absolute;
    }

    // The "Device Node" property that the input drivers set: /dev/input/eventN.
    std::string deviceNode(int source) {
        const Atom property = XInternAtom(display, "Device Node", True);
        if (property == None) {
            return "";
        }
        Atom type = None;
        int format = 0;
        unsigned long items = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        std::string node;
        if (XIGetProperty(display, source, property, 0, 1024, False, XA_STRING, &type, &format,
                          &items, &after, &data) == Success &&
            type == XA_STRING && format == 8 && data != nullptr) {
            node.assign(reinterpret_cast<const char*>(data), items);
        }
        if (data != nullptr) {
            XFree(data);
        }
        return node;
    }

    // The window's opening on the server's clock, said once before the first report.
    void sayOpened(Time time) {
        if (!openedSaid) {
            openedSaid = true;
            client.windowOpened(static_cast<uint32_t>(time));
        }
    }

    // The core events stand in for the raw ones only without XInput2; they say no device.
    void coreButton(const XButtonEvent& button, PointerInputKind kind) {
        serverClock.saw(button.time);
        pointerX = button.x_root;
        pointerY = button.y_root;
        if (xiOpcode < 0) {
            deliver(button.time, 0, 0, button.button, kind);
        }
    }

    void deliver(Time time, int source, int master, unsigned int button, PointerInputKind kind) {
        PointerInputEvent input;
        input.time = static_cast<uint32_t>(time);
        input.source = source;
        if (source > 0) {
            nameSource(source);
        }
        place(input, master);
        if (isWheelButton(button)) {
            // A detent is one press and release; sideways steps are not the wheel's.
            if (kind != PointerInputKind::press || button > 5) {
                return;
            }
            input.kind = PointerInputKind::wheel;
            input.step = button == 4 ? 1 : -1;
        } else {
            input.kind = kind;
            input.button = static_cast<int>(button);
        }
        sayOpened(time);
        client.inputEvent(input);
    }

    void takeRepaint() {
        const PointerRepaint repaint = client.takeRepaint();
        linesDirty = linesDirty || repaint.mainLines;
        targetsDirty = targetsDirty || repaint.targets;
        for (int i = 0; i < 2; ++i) {
            paneDirty[i] = paneDirty[i] || repaint.panes[i];
            statusDirty[i] = statusDirty[i] || repaint.paneStatus[i];
        }
    }

    int textHeight() const { return textDrawing->height(); }

    int textWidth(const std::string& line) const { return textDrawing->width(line); }

    void drawText(Window window, int x, int top, const std::string& line, uint32_t rgb) {
        textDrawing->draw(window, x, top, line, rgb, pixelOf(rgb));
    }

    void paintDirty() {
        if (targetsDirty) {
            targetsDirty = false;
            paintTargets();
        }
        if (mainDirty || linesDirty) {
            mainDirty = false;
            linesDirty = false;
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
                statusDirty[i] = false;
                paintPane(i);
            } else if (statusDirty[i]) {
                statusDirty[i] = false;
                paintPaneStatus(i);
            }
        }
    }

    // The main text and the two lines under it; each line is cleared first, since the new
    // text may be shorter. The panes are children of the main window, so the clearing leaves
    // them alone.
    void paintMain() {
        const std::string text = client.mainText();
        clearLine(main, 0, mainHeight / 2, mainWidth);
        drawText(main, mainWidth / 2 - textWidth(text) / 2, mainHeight / 2, text, kBlack);
        paintTimeLeft();
        const std::string progress = client.progressText();
        const int top = mainHeight / 2 + 2 * textHeight();
        clearLine(main, 0, top, mainWidth);
        drawText(main, mainWidth / 2 - textWidth(progress) / 2, top, progress, setup.statusColour);
        const std::string notice = client.noticeText();
        clearLine(main, 0, top + textHeight(), mainWidth);
        drawText(main, mainWidth / 2 - textWidth(notice) / 2, top + textHeight(), notice,
                 setup.statusColour);
        drawTargets();
        XFlush(display);
    }

    // The panes make way for the targets; the squares of the targets shown before are
    // cleared, the new ones drawn.
    void paintTargets() {
        for (const PointerTarget& target : shownTargets) {
            XClearArea(display, main, target.rect.x, target.rect.y,
                       static_cast<unsigned int>(std::max(target.rect.width, 1)),
                       static_cast<unsigned int>(std::max(target.rect.height, 1)), False);
        }
        shownTargets = client.targets();
        const bool hide = !shownTargets.empty();
        if (hide != panesHidden) {
            panesHidden = hide;
            for (Window pane : panes) {
                if (hide) {
                    XUnmapWindow(display, pane);
                } else {
                    XMapWindow(display, pane);
                }
            }
        }
        drawTargets();
        XFlush(display);
    }

    // A target is framed while it waits, filled while it is the next one, and filled in the
    // passed colour once reached.
    void drawTargets() {
        for (const PointerTarget& target : shownTargets) {
            const PointerPaneRect& r = target.rect;
            const unsigned long colour = pixelOf(
                target.state == PointerTarget::reached ? setup.passedColour : setup.statusColour);
            XSetForeground(display, gc, colour);
            if (target.state == PointerTarget::waiting) {
                XDrawRectangle(display, main, gc, r.x, r.y,
                               static_cast<unsigned int>(std::max(r.width - 1, 1)),
                               static_cast<unsigned int>(std::max(r.height - 1, 1)));
            } else {
                XFillRectangle(display, main, gc, r.x, r.y,
                               static_cast<unsigned int>(std::max(r.width, 1)),
                               static_cast<unsigned int>(std::max(r.height, 1)));
            }
        }
    }

    void clearLine(Window window, int x, int top, int width) {
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, window, gc, x, top, std::max(width, 1), textHeight());
    }

    void paintTimeLeft() {
        int top = mainHeight / 2 + textHeight();
        clearLine(main, 0, top, mainWidth);
        std::string text = client.timeLeftText();
        drawText(main, mainWidth / 2 - textWidth(text) / 2, top, text, setup.statusColour);
    }

    void paintPane(int pane) {
        Window window = panes[pane];
        XWindowAttributes area;
        if (XGetWindowAttributes(display, window, &area) == 0) {
            return;
        }
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, window, gc, 0, 0, area.width, area.height);
        drawPicture(window, client.shownPicture());
        XFlush(display);
        std::this_thread::sleep_for(std::chrono::milliseconds(setup.flashMilliseconds));
        drawPicture(window, setup.neutralPicture);
        int top = area.height - client.paneTextLines(screenWidth) * textHeight();
        drawText(window, 0, top, client.paneText(pane), kBlack);
        drawPaneStatus(pane, top + textHeight(), area.width);
        XFlush(display);
    }

    // The status line and the bar under it, without the picture's flash.
    void paintPaneStatus(int pane) {
        XWindowAttributes area;
        if (XGetWindowAttributes(display, panes[pane], &area) == 0) {
            return;
        }
        int top = area.height - (client.paneTextLines(screenWidth) - 1) * textHeight();
        XSetForeground(display, gc, WhitePixel(display, screen));
        XFillRectangle(display, panes[pane], gc, 0, top, area.width, 2 * textHeight());
        drawPaneStatus(pane, top, area.width);
        XFlush(display);
    }

    void drawPaneStatus(int pane, int top, int width) {
        PointerPaneStatus status = client.paneStatus(pane);
        drawText(panes[pane], 0, top, status.text,
                 status.passed ? setup.passedColour : setup.statusColour);
        const int percent = client.paneBar(pane);
        if (percent < 0) {
            return;
        }
        const int barTop = top + textHeight() + 1;
        const int barWidth = std::max(width - 2, 2);
        const int barHeight = std::max(textHeight() - 3, 2);
        XSetForeground(display, gc, pixelOf(setup.statusColour));
        XDrawRectangle(display, panes[pane], gc, 0, barTop, barWidth, barHeight);
        XFillRectangle(display, panes[pane], gc, 0, barTop, barWidth * std::min(percent, 100) / 100,
                       barHeight);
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

PointerWindowBackend& systemPointerWindowBackend() {
    static X11PointerWindowBackend backend;
    return backend;
}
