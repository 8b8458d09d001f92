#pragma once

// A pointer window run on its own thread against a private Xvfb, with a second connection that
// presses the buttons.

#include <chrono>
#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "host/system.h"
#include "mouse/pointer_window.h"
#include "support/environment_variable.h"
#include "support/pointer_display.h"

// The run is waited for before the server goes away.
class WindowSession {
  public:
    WindowSession(
        int width, int height, std::function<int()> body = [] { return showPointerWindow(); })
        : server(width, height) {
        if (!server.running()) {
            return;
        }
        server.exportDisplay();
        driver = std::make_unique<PointerWindowDriver>(server.displayName());
        run = std::async(std::launch::async, std::move(body));
    }
    ~WindowSession() {
        if (run.valid()) {
            run.wait();
        }
    }
    WindowSession(const WindowSession&) = delete;
    WindowSession& operator=(const WindowSession&) = delete;

    // Whether the window came up with both panes.
    bool ready() {
        return server.running() && driver && driver->connected() && driver->waitForWindow(window);
    }
    int result() { return run.get(); }
    void click(int pane, unsigned int button, int times = 1) {
        driver->click(window.panes[pane].window, button, times);
    }

    // Whether the status line under a pane's text, or the one under the main text, shows
    // `text` within timeoutSeconds (0: now).
    bool paneShows(int pane, const std::string& text, double timeoutSeconds = 10) {
        const PaneWindow& shown = window.panes[pane];
        int top = shown.height - (pointerPaneTextLines(window.width) - 1) * driver->fontHeight();
        return driver->waitForText(shown.window, 0, top, text, timeoutSeconds);
    }
    bool mainShows(const std::string& text, double timeoutSeconds = 10) {
        return driver->waitForText(window.main, window.width / 2 - driver->textWidth(text) / 2,
                                   window.height / 2 + driver->fontHeight(), text, timeoutSeconds);
    }
    // The seconds left that the main window shows; -1 when it shows none within 10 seconds.
    int secondsLeftShown() {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (int seconds = 61; seconds >= 0; --seconds) {
                if (mainShows("Seconds left: " + std::to_string(seconds), 0)) {
                    return seconds;
                }
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

    EnvironmentVariable display{"DISPLAY"};
    XvfbServer server;
    std::unique_ptr<PointerWindowDriver> driver;
    FoundPointerWindow window;
    std::future<int> run;
};

inline constexpr unsigned int kLeftButton = 1;
inline constexpr unsigned int kRightButton = 3;
