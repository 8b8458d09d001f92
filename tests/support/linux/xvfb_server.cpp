#include "support/linux/xvfb_server.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <string>

extern char** environ;

namespace {

// Guards against waiting forever; nothing is asserted about how long the start takes.
constexpr auto kStartLimit = std::chrono::seconds(60);

// The window may vanish between two requests of a test's connection; that is no reason to stop.
int tolerateXError(Display*, XErrorEvent*) {
    return 0;
}

int tolerateIoError(Display*) {
    return 0;
}

// Xvfb's path on PATH, looked up before the fork: the child may only make calls that are safe
// in a copy of a process with threads.
std::string xvfbPath() {
    const char* path = std::getenv("PATH");
    std::istringstream directories(path != nullptr ? path : "/usr/bin:/bin");
    std::string directory;
    while (std::getline(directories, directory, ':')) {
        const std::string candidate = directory + "/Xvfb";
        if (access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
    }
    return "";
}

// The display number the server writes to `fd`, or empty when it says none in time.
std::string readDisplayNumber(int fd) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (text.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 100) <= 0) {
            continue;
        }
        char buffer[32];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        text.append(buffer, static_cast<size_t>(got));
    }
    return text.find('\n') == std::string::npos ? "" : text.substr(0, text.find('\n'));
}

}  // namespace

XvfbServer::XvfbServer(int width, int height) {
    const std::string program = xvfbPath();
    int fds[2];
    if (program.empty() || pipe2(fds, O_CLOEXEC) != 0) {
        return;
    }
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const char* arguments[] = {"Xvfb",      "-displayfd", "3",   "-screen",  "0",    screen.c_str(),
                               "-nolisten", "tcp",        "-ac", "-noreset", nullptr};
    const pid_t parent = getpid();
    pid = fork();
    if (pid == 0) {
        // The server must not outlive the test program.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) {
            _exit(127);
        }
        const int quiet = open("/dev/null", O_RDWR);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        dup2(fds[1], 3);  // the server writes its display number to descriptor 3
        execve(program.c_str(), const_cast<char**>(arguments), environ);
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return;
    }
    const std::string number = readDisplayNumber(fds[0]);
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
