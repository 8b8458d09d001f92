#pragma once

#include <sys/types.h>

#include <string>

// An Xvfb server of the tests' own, on a display number it picks itself (-displayfd), ready once
// the number is known. Stopped by the destructor (or stop()), and by the kernel when the thread
// that started it ends first, so that no server outlives the test program whatever ends it.
// Start it before forking the processes that use it.
class XvfbServer {
  public:
    XvfbServer(int width, int height);
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool running() const { return !name.empty(); }
    // ":N", or empty when the server did not start.
    const std::string& displayName() const { return name; }
    // Points DISPLAY at this server.
    void exportDisplay() const;
    // Ends the server now (as when the user's X session goes away).
    void stop();

  private:
    pid_t pid = -1;
    std::string name;
};
