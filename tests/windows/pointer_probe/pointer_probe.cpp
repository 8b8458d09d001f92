// The pointer window under Wine, for tests/windows/pointer_window_wine.sh:
//   durizer_pointer_probe [TICK-MS [keys]]
// Opens the window (with the given timer period; 0 or none: the product's), prints the screen
// and the two panes as the window manager placed them, then "ready", and at the end the
// result with the presses counted:
//   screen W H / pane X Y W H (left pane first) / ready / result R left N right N
// With "keys" it then sends the window a key-down of Return, "a" and Escape, one after the
// other, and prints after each whether the window is still there: key NAME open|closed.
#include "platform/windows/windows_api.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "mouse/pointer_window.h"

namespace {

// Waits (up to 20 s) until the window and both panes are up with their sizes, then reports.
// Returns the main window, or null when it did not come up.
HWND reportGeometry() {
    for (int attempt = 0; attempt < 400; ++attempt) {
        Sleep(50);
        HWND main = FindWindowA("MousePointerTestData", "MousePointerTestData");
        if (main == nullptr) {
            continue;
        }
        std::vector<RECT> panes;
        for (HWND pane = FindWindowExA(main, nullptr, "mousepointerchild", nullptr);
             pane != nullptr; pane = FindWindowExA(main, pane, "mousepointerchild", nullptr)) {
            RECT rect{};
            GetWindowRect(pane, &rect);
            panes.push_back(rect);
        }
        if (panes.size() != 2 || panes[0].right == panes[0].left ||
            panes[1].right == panes[1].left) {
            continue;
        }
        std::sort(panes.begin(), panes.end(),
                  [](const RECT& a, const RECT& b) { return a.left < b.left; });
        std::printf("screen %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        for (const RECT& r : panes) {
            std::printf("pane %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left,
                        r.bottom - r.top);
        }
        std::printf("ready\n");
        std::fflush(stdout);
        return main;
    }
    std::printf("no window\n");
    std::fflush(stdout);
    return nullptr;
}

// Key-downs as the system sends them to the window that has the keyboard (xdotool's keys do
// not reach a window under Wine without a window manager). Sent, not posted: each is handled
// before the window is looked at.
void pressKeys(HWND main) {
    const struct {
        WPARAM key;
        const char* name;
    } keys[] = {{VK_RETURN, "return"}, {'A', "a"}, {VK_ESCAPE, "escape"}};
    for (const auto& key : keys) {
        SendMessageA(main, WM_KEYDOWN, key.key, 1);
        std::printf("key %s %s\n", key.name, IsWindow(main) ? "open" : "closed");
        std::fflush(stdout);
    }
}

}  // namespace

int main(int argc, char** argv) {
    _setmode(_fileno(stdout), _O_BINARY);  // lines end in a line feed only
    pointer_window_testing::setTickMilliseconds(
        argc > 1 ? static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 0);
    const bool keys = argc > 2 && std::strcmp(argv[2], "keys") == 0;
    std::thread watcher([keys] {
        HWND main = reportGeometry();
        if (main != nullptr && keys) {
            pressKeys(main);
        }
    });
    int result = 0;
    try {
        result = showPointerWindow();
    } catch (const std::exception& failure) {
        std::printf("failure %s\n", failure.what());
    }
    watcher.join();
    const PointerWindowState& state = pointerWindowState();
    std::printf("result %d left %d right %d\n", result, state.leftPresses, state.rightPresses);
    return 0;
}
