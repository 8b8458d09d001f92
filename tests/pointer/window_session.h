#pragma once

// A pointer window run on its own thread against a private Xvfb, with a second connection that
// presses the buttons.

#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>

#include "host/system.h"
#include "mouse/pointer_window.h"
#include "support/pointer_display.h"

// Restores an environment variable when the test is done with it.
class EnvironmentVariable {
  public:
    explicit EnvironmentVariable(const char* name) : name(name) {
        const char* old = std::getenv(name);
        had = old != nullptr;
        if (had) {
            previous = old;
        }
    }
    ~EnvironmentVariable() {
        if (had) {
            setEnvironmentVariable(name, previous.c_str());
        } else {
            setEnvironmentVariable(name, nullptr);
        }
    }
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

  private:
    const char* name;
    bool had = false;
    std::string previous;
};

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

    EnvironmentVariable display{"DISPLAY"};
    XvfbServer server;
    std::unique_ptr<PointerWindowDriver> driver;
    FoundPointerWindow window;
    std::future<int> run;
};

inline constexpr unsigned int kLeftButton = 1;
inline constexpr unsigned int kRightButton = 3;
