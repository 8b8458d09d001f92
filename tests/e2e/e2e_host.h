#pragma once

// The library as a host sees it: libdurizer.so loaded as mousediag loads it
// (support/loaded_library.h) and driven through its C exports, one forked process per test (the
// library keeps process-wide state), an event callback that records what arrives and answers
// questions.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "support/loaded_library.h"
#include "support/whole_files.h"

namespace e2e {

// What the recording callback saw, in order of arrival.
extern std::vector<std::string> hostEvents;
// Called for each diagPrompt before it is answered with <answer value="0"/>.
extern std::function<void(const std::string& promptText)> onHostPrompt;
// The recording callback: keeps every event, answers prompts, null for everything else.
char* recordHostEvent(const char* eventText);
// Events whose root element is `name` (compared without regard to case).
std::vector<std::string> hostEventsNamed(const std::string& name);

// A forked child that runs `body` in an empty temporary directory of its own (its current
// directory, removed afterwards) and exits 0 when no expectation failed. The child must not use
// what the parent runs meanwhile (threads, X connections).
class HostProcess {
  public:
    explicit HostProcess(const std::function<void()>& body);
    ~HostProcess();
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    bool alive();
    // Waits for the end; a child that hangs is killed after a generous limit. Returns a
    // description of how it ended: "" for a clean exit with status 0.
    std::string finish();

  private:
    pid_t pid = -1;
    bool ended = false;
    int status = 0;
};

// A program run with its standard output and error in files; stdin is /dev/null. `setEnv`
// adds to the environment after the names in `unsetEnv` were taken out of it.
class HostProgram {
  public:
    HostProgram(const std::vector<std::string>& arguments,
                const std::vector<std::pair<std::string, std::string>>& setEnv,
                const std::vector<std::string>& unsetEnv);
    ~HostProgram();
    HostProgram(const HostProgram&) = delete;
    HostProgram& operator=(const HostProgram&) = delete;

    bool started() const { return pid > 0; }
    bool alive();
    // The exit status, or -1 when it ended by a signal (or was killed as hanging).
    int finish();
    std::string standardOutput() const;
    std::string standardError() const;

  private:
    pid_t pid = -1;
    bool ended = false;
    int exitStatus = -1;
    std::string directory;
};

std::string fixturePath(const std::string& tree);
// Names in `directory`, sorted.
std::vector<std::string> namesIn(const std::string& directory);

}  // namespace e2e
