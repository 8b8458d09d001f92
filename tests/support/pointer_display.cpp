#include "support/pointer_display.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

extern char** environ;

namespace {

constexpr const char* kPointerWindowTitle = "MousePointerTestData";
constexpr uint32_t kWhite = 0xffffff;

// The window may vanish between two requests of the driver; that is no reason to stop.
int tolerateXError(Display*, XErrorEvent*) {
    return 0;
}

int tolerateIoError(Display*) {
    return 0;
}

void markLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

std::string readDisplayNumber(int fd, double timeoutSeconds) {
    std::string text;
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    while (text.find('\n') == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            return "";
        }
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, static_cast<int>(left.count())) <= 0) {
            continue;
        }
        char buffer[32];
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            return "";
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    text.erase(text.find('\n'));
    return text;
}

std::string className(Display* display, Window window) {
    XClassHint hint{};
    if (XGetClassHint(display, window, &hint) == 0) {
        return "";
    }
    std::string name = hint.res_class != nullptr ? hint.res_class : "";
    if (hint.res_name != nullptr) {
        XFree(hint.res_name);
    }
    if (hint.res_class != nullptr) {
        XFree(hint.res_class);
    }
    return name;
}

std::string title(Display* display, Window window) {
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

std::vector<Window> children(Display* display, Window window) {
    Window root;
    Window parent;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &list, &count) != 0 && list != nullptr) {
        result.assign(list, list + count);
        XFree(list);
    }
    return result;
}

bool viewable(Display* display, Window window, XWindowAttributes& attributes) {
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    // The server writes its display number to descriptor 3 of its own.
    int writeEnd = fcntl(fds[1], F_DUPFD_CLOEXEC, 10);
    close(fds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd, 3);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* arguments[] = {"Xvfb",         "-displayfd", "3",   "-screen", "0",
                               screen.c_str(), "-nolisten",  "tcp", "-ac",     nullptr};
    int spawned =
        posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(arguments), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(writeEnd);
    if (spawned != 0) {
        pid = -1;
        close(fds[0]);
        return;
    }
    std::string number = readDisplayNumber(fds[0], 30);
    close(fds[0]);
    if (number.empty()) {
        return;
    }
    name = ":" + number;
    XSetErrorHandler(tolerateXError);
    XSetIOErrorHandler(tolerateIoError);
}

XvfbServer::~XvfbServer() {
    stop();
}

void XvfbServer::stop() {
    if (pid > 0) {
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        pid = -1;
    }
}

void XvfbServer::exportDisplay() const {
    setenv("DISPLAY", name.c_str(), 1);
}

PointerWindowDriver::PointerWindowDriver(const std::string& displayName, X11TextFonts fonts) {
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return;
    }
    XSetIOErrorExitHandler(display, markLost, &lost);
    texts = std::make_unique<X11Text>(display, DefaultScreen(display),
                                      DefaultGC(display, DefaultScreen(display)), fonts);
}

PointerWindowDriver::~PointerWindowDriver() {
    texts.reset();
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

bool PointerWindowDriver::waitForWindow(FoundPointerWindow& found, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    while (connected() && std::chrono::steady_clock::now() < deadline) {
        for (Window window : children(display, DefaultRootWindow(display))) {
            XWindowAttributes attributes;
            if (title(display, window) != kPointerWindowTitle ||
                !viewable(display, window, attributes)) {
                continue;
            }
            FoundPointerWindow candidate;
            candidate.main = window;
            candidate.x = attributes.x;
            candidate.y = attributes.y;
            candidate.width = attributes.width;
            candidate.height = attributes.height;
            candidate.overrideRedirect = attributes.override_redirect != 0;
            candidate.title = kPointerWindowTitle;
            candidate.className = className(display, window);
            bool allViewable = true;
            for (Window child : children(display, window)) {
                XWindowAttributes pane;
                if (!viewable(display, child, pane)) {
                    allViewable = false;
                    break;
                }
                candidate.panes.push_back(
                    {child, pane.x, pane.y, pane.width, pane.height, className(display, child)});
            }
            if (allViewable && candidate.panes.size() == 2) {
                std::sort(candidate.panes.begin(), candidate.panes.end(),
                          [](const PaneWindow& a, const PaneWindow& b) { return a.x < b.x; });
                found = candidate;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

bool PointerWindowDriver::windowShown() {
    if (!connected()) {
        return false;
    }
    for (Window window : children(display, DefaultRootWindow(display))) {
        XWindowAttributes attributes;
        if (title(display, window) == kPointerWindowTitle &&
            viewable(display, window, attributes)) {
            return true;
        }
    }
    return false;
}

void PointerWindowDriver::click(Window window, unsigned int button, int times) {
    XWindowAttributes attributes;
    if (!connected() || XGetWindowAttributes(display, window, &attributes) == 0) {
        return;
    }
    int rootX = 0;
    int rootY = 0;
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), attributes.width / 2,
                          attributes.height / 2, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    for (int i = 0; i < times; ++i) {
        XTestFakeButtonEvent(display, button, True, CurrentTime);
        XTestFakeButtonEvent(display, button, False, CurrentTime);
    }
    XSync(display, False);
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
    if (image == nullptr) {
        return result;
    }
    result.reserve(static_cast<size_t>(width) * height);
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
    XFillRectangle(display, canvas, gc, 0, 0, width, height);
    texts->draw(canvas, 0, 0, text, 0x000000, BlackPixel(display, screen));
    std::vector<uint32_t> drawn = pixels(canvas, width, height);
    texts->forget(canvas);
    XFreeGC(display, gc);
    XFreePixmap(display, canvas);
    for (uint32_t pixel : drawn) {
        mask.push_back(pixel != kWhite);
    }
    return mask;
}

bool PointerWindowDriver::waitForText(Window window, int x, int top, const std::string& text,
                                      double timeoutSeconds) {
    int width = textWidth(text);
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
            same = (shown[i] != kWhite) == mask[i];
        }
        if (same) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}
