/*
 * Runs hosts in processes of their own, so that a crash or hang there becomes a result the test
 * can check. HostProcess forks and runs a function in the child; HostProgram spawns an executable
 * with a chosen environment and a private directory for its output. For both, alive() polls,
 * finish() waits and yields the outcome, and the destructor kills whatever is still running. The
 * flag `ended` records that the process was reaped, after which its id must not be signalled or
 * waited for again. The event functions record what the library reports in the process that loaded
 * it.
 */
#include "e2e/e2e_host.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "runtime/text_compare.h"
#include "support/child_process.h"
#include "support/temporary_directory.h"
#include "xml/xml_object.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

namespace e2e {

namespace {

// Only a guard against a hung child; no test depends on how long anything takes.
constexpr auto kHangLimit = std::chrono::seconds(240);

// Waits for `pid` until it ends or the hang limit passes (then kills it).
bool waitEnd(pid_t pid, int& status) {
    const auto deadline = std::chrono::steady_clock::now() + kHangLimit;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            return true;
        }
        // There is no such child to wait for, so the status was not filled in.
        if (got < 0) {
            return false;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // SIGKILL cannot be caught or ignored, so this blocking wait ends and leaves no zombie
            // behind.
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace

// An ordinary global: after a fork the child fills its own copy, so its events have to be checked
// inside the body.
std::vector<std::string> hostEvents;
std::function<void(const std::string&)> onHostPrompt;

char* recordHostEvent(const char* eventText) {
    const std::string text = eventText != nullptr ? eventText : "";
    // Stored before parsing, so that an unreadable event is kept as well.
    hostEvents.push_back(text);
    bool prompt = false;
    try {
        prompt = compareNoCase(XmlObject(text).name, "diagPrompt") == 0;
    } catch (const std::exception& e) {
        // Reported here instead of letting the exception travel through the library's code. The
        // event then counts as no prompt and gets no reply.
        ADD_FAILURE() << "unreadable event: " << text << " (" << e.what() << ")";
    }
    if (!prompt) {
        return nullptr;
    }
    if (onHostPrompt) {
        onHostPrompt(text);
    }
    // The library takes the answer over and releases it to the shared heap.
    static const char answer[] = "<answer value=\"0\"/>";
    // sizeof includes the terminating zero, which the copy below needs too.
    char* reply = static_cast<char*>(loadedLibrary().alloc(sizeof answer));
    if (reply != nullptr) {
        std::memcpy(reply, answer, sizeof answer);
    }
    return reply;
}

std::vector<std::string> hostEventsNamed(const std::string& name) {
    std::vector<std::string> named;
    for (const std::string& text : hostEvents) {
        try {
            if (compareNoCase(XmlObject(text).name, name) == 0) {
                named.push_back(text);
            }
        } catch (const std::exception&) {
            // Reported by the callback already.
        }
    }
    return named;
}

HostProcess::HostProcess(const std::function<void()>& body) {
    // Text still buffered at the fork would exist in both processes and could be printed twice.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    pid = fork();
    // Taken by the parent and also when fork failed with -1; finish() then answers "not started".
    if (pid != 0) {
        EXPECT_GT(pid, 0) << "fork failed";
        return;
    }
    runBodyAndExit(body, "durizer-e2e-");
}

HostProcess::~HostProcess() {
    // Once reaped, the id may belong to an unrelated process, so it must not be signalled.
    if (pid > 0 && !ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
}

bool HostProcess::alive() {
    if (pid <= 0 || ended) {
        return false;
    }
    // This call reaps the child, so the status is kept in the member for finish() to interpret.
    if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
    }
    return !ended;
}

std::string HostProcess::finish() {
    if (pid <= 0) {
        return "not started";
    }
    if (!ended) {
        if (!waitEnd(pid, status)) {
            ended = true;
            // The status now holds the SIGKILL, so a second call would report "ended by signal"
            // instead.
            return "hung and was killed";
        }
        ended = true;
    }
    if (WIFSIGNALED(status)) {
        return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) != 0) {
        return "reported failures (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
    return "";
}

HostProgram::HostProgram(const std::vector<std::string>& arguments,
                         const std::vector<std::pair<std::string, std::string>>& setEnv,
                         const std::vector<std::string>& unsetEnv)
    : directory(makeUniqueTempDir("durizer-e2e-program-").string()) {
    if (directory.empty() || arguments.empty()) {
        return;
    }
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // "A=b=c" gives "A"; an entry without an equals sign is taken whole.
        const std::string name = text.substr(0, text.find('='));
        // Names about to be set are dropped too, so that no name appears twice. A name in both
        // lists ends up set.
        const bool dropped = std::find(unsetEnv.begin(), unsetEnv.end(), name) != unsetEnv.end() ||
                             std::any_of(setEnv.begin(), setEnv.end(),
                                         [&](const auto& pair) { return pair.first == name; });
        if (!dropped) {
            environment.push_back(text);
        }
    }
    for (const auto& [name, value] : setEnv) {
        environment.push_back(name + "=" + value);
    }
    std::vector<char*> envp;
    for (std::string& text : environment) {
        // These pointers go into the strings themselves, so the vector must not change until the
        // spawn is done.
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& text : args) {
        argv.push_back(text.data());
    }
    argv.push_back(nullptr);

    const std::string out = directory + "/stdout";
    const std::string err = directory + "/stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Files rather than pipes: the program cannot block on a full pipe that nobody is reading.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // The program's current directory: the same private directory (state and failure files).
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    // There is no search through PATH, and the directory change comes first, so a relative program
    // path would be resolved in the private directory.
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
}

HostProgram::~HostProgram() {
    if (pid > 0 && !ended) {
        // The process is killed and reaped before its directory is removed, so it cannot write
        // there meanwhile.
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    if (!directory.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
}

bool HostProgram::alive() {
    if (pid <= 0 || ended) {
        return false;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
        ended = true;
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return !ended;
}

int HostProgram::finish() {
    if (pid <= 0) {
        return -1;
    }
    if (!ended) {
        int status = 0;
        // Set before the wait, because waitEnd() also reaps a child that it had to kill.
        ended = true;
        if (!waitEnd(pid, status)) {
            return exitStatus = -1;
        }
        // Death by a signal has no exit code and is reported as -1, like a hang.
        exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return exitStatus;
}

// Complete only after finish(), and gone with the directory when the object is destroyed.
std::string HostProgram::standardOutput() const {
    return readFile(directory + "/stdout");
}

std::string HostProgram::standardError() const {
    return readFile(directory + "/stderr");
}

std::string fixturePath(const std::string& tree) {
    return std::string(DURIZER_FIXTURES_DIR) + "/" + tree;
}

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    std::error_code error;
    // With the error argument, a directory that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so sorting makes the result comparable.
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace e2e
