#pragma once

#include <string>

#include "runtime/debug_log.h"

// The library's debug log while alive: the debug flag on, and every message kept here instead
// of going to the debugger output (standard error still gets it). The flag and the output are
// put back when the object goes. One at a time.
class DebugLogCapture {
  public:
    DebugLogCapture() : wasEnabled_(isDebugEnabled()) {
        current() = this;
        previous_ = replaceDebugOutputForTesting(&keep);
        setDebugEnabled(true);
    }
    ~DebugLogCapture() {
        setDebugEnabled(wasEnabled_);
        replaceDebugOutputForTesting(previous_);
        current() = nullptr;
    }
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    const std::string& text() const { return text_; }

  private:
    static DebugLogCapture*& current() {
        static DebugLogCapture* capture = nullptr;
        return capture;
    }
    static void keep(const char* message) {
        if (current() != nullptr) {
            current()->text_ += message;
        }
    }

    bool wasEnabled_;
    DebugOutputSink previous_ = nullptr;
    std::string text_;
};
