#pragma once

// X displays for the end-to-end tests, beside the private Xvfb (support/linux/xvfb_server.h): a
// display that refuses every client (and counts them), and a second connection that finds the
// pointer test window and presses buttons in it with XTEST.

#include <X11/Xlib.h>
#include <sys/types.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/linux/x_windows.h"
#include "support/linux/xvfb_server.h"

namespace e2e {

// A local X display whose server answers every connection with a refusal. It listens from
// construction on (connections queue up); serve() starts answering them, which must happen
// after any fork.
class RefusingXServer {
  public:
    RefusingXServer();
    ~RefusingXServer();
    RefusingXServer(const RefusingXServer&) = delete;
    RefusingXServer& operator=(const RefusingXServer&) = delete;

    bool ready() const { return listener >= 0; }
    std::string displayName() const { return ":" + std::to_string(number); }
    // In a forked child: drop the inherited descriptors.
    void forget();
    void serve();
    // Stops answering; the number of clients refused so far.
    int stop();

  private:
    void loop();

    int number = -1;
    int listener = -1;
    int wakeRead = -1;
    int wakeWrite = -1;
    std::string socketPath;
    std::string lockPath;
    std::thread server;
    std::atomic<int> refused{0};
};

// The user's side of the screen: a connection of its own to the display.
class ScreenUser {
  public:
    explicit ScreenUser(const std::string& displayName);
    ~ScreenUser();
    ScreenUser(const ScreenUser&) = delete;
    ScreenUser& operator=(const ScreenUser&) = delete;

    bool connected() const { return display != nullptr && !lost; }
    // Waits until a viewable top-level window titled "MousePointerTestData" with two viewable
    // children is on the screen, while `keepWaiting` says so (the host is still running).
    bool waitForTestWindow(FoundPointerWindow& found, const std::function<bool()>& keepWaiting);
    // Moves the pointer to the middle of `window` and presses and releases `button` (1 left,
    // 3 right) `times` times.
    void click(Window window, unsigned int button, int times);

  private:
    Display* display = nullptr;
    bool lost = false;
};

inline constexpr unsigned int kLeftButton = 1;
inline constexpr unsigned int kRightButton = 3;

}  // namespace e2e
