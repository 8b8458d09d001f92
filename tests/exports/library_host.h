#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "support/loaded_library.h"
#include "support/whole_files.h"

// The library of these tests is support/loaded_library.h's, loaded in this process on first
// use; the library keeps process-wide state, so tests that load it run in a child process of
// their own (inFreshProcess).

// Runs `body` in a child process of its own, which starts without the library loaded and in its own
// empty temporary directory (the current directory of the child). Failures inside the child
// fail the calling test.
void inFreshProcess(const std::function<void()>& body);

// Events the recording callback received, in order; the callback answers null.
extern std::vector<std::string> recordedEvents;
char* recordEvent(const char* eventText);

bool hostFileExists(const std::string& path);
// The names in the current directory, sorted.
std::vector<std::string> directoryEntries();

// Redirects standard error (the descriptor) into a file while alive; text() reads it so far.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    std::string text() const;

  private:
    int saved;
    std::string path;
};
