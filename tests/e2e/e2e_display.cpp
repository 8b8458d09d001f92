/*
 * Provides two X display partners for tests: a server that turns every client away, and a client
 * that acts as the user. RefusingXServer claims a free display number with a lock file and a
 * listening socket, and a thread started by serve() accepts and refuses clients until stop()
 * writes to a wake pipe. Clients that connect before serve() wait in the listen queue. ScreenUser
 * opens its own connection, polls for the pointer window and clicks in it, and turns into a no-op
 * once that connection is lost.
 */
#include "e2e/e2e_display.h"

#include "support/linux/x_windows.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace e2e {

namespace {

// Guards against waiting forever; nothing is asserted about how long things take.
constexpr auto kWaitLimit = std::chrono::seconds(60);

// Xlib's default handler ends the process on a protocol error; returning from this one lets the
// test carry on.
int tolerateXError(Display*, XErrorEvent*) {
    return 0;
}

// Runs after the connection breaks, where Xlib would otherwise exit the process. It sets the flag
// that connected() reads.
void markLost(Display*, void* lost) {
    *static_cast<bool*>(lost) = true;
}

// Reads until `size` bytes arrived; false when the peer went away or stayed silent too long.
bool readFully(int fd, unsigned char* buffer, size_t size) {
    size_t got = 0;
    while (got < size) {
        pollfd wait{fd, POLLIN, 0};
        // The five seconds apply to each wait, not to the whole read, so a slow but steady peer is
        // still served.
        if (poll(&wait, 1, 5000) <= 0) {
            return false;
        }
        const ssize_t n = read(fd, buffer + got, size - got);
        if (n <= 0) {
            return false;
        }
        got += static_cast<size_t>(n);
    }
    return true;
}

void writeFully(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a departed client into an error return; a SIGPIPE would by
        // default kill the test process.
        const ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            return;
        }
        sent += static_cast<size_t>(n);
    }
}

// Rounds up to a multiple of four, the X protocol's unit of padding: 41 gives 44, and 44 stays 44.
size_t padded(size_t length) {
    return (length + 3) & ~size_t{3};
}

// Reads the client's connection setup and answers with the protocol's "Failed" reply.
void refuse(int client) {
    unsigned char prefix[12];
    if (!readFully(client, prefix, sizeof prefix)) {
        return;
    }
    // The first byte states the client's byte order, and every 16-bit number read or written below
    // has to follow it.
    const bool little = prefix[0] == 'l';
    auto card16 = [&](size_t at) {
        return little ? static_cast<size_t>(prefix[at] | (prefix[at + 1] << 8))
                      : static_cast<size_t>((prefix[at] << 8) | prefix[at + 1]);
    };
    // Bytes 6 and 8 hold the lengths of the authorization name and data, each padded on its own.
    // Both are read and ignored, so that the whole request is consumed before the reply.
    std::vector<unsigned char> authorization(padded(card16(6)) + padded(card16(8)));
    if (!authorization.empty() && !readFully(client, authorization.data(), authorization.size())) {
        return;
    }
    const std::string reason = "refused on purpose by the end-to-end test";
    auto put16 = [&](std::string& out, size_t value) {
        const char low = static_cast<char>(value & 0xff);
        const char high = static_cast<char>((value >> 8) & 0xff);
        out += little ? low : high;
        out += little ? high : low;
    };
    std::string reply;
    reply += '\0';  // Failed
    // The length has to fit in this single byte, so the reason must stay below 256 characters.
    reply += static_cast<char>(reason.size());
    put16(reply, 11);  // protocol major version
    put16(reply, 0);
    // Counted in four-byte units: the 41 characters are padded to 44, which gives 11, and three
    // zero bytes follow the text.
    put16(reply, padded(reason.size()) / 4);
    reply += reason;
    reply.append(padded(reason.size()) - reason.size(), '\0');
    writeFully(client, reply);
}

int listenOn(const sockaddr_un& address, socklen_t length) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0 || listen(fd, 16) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

RefusingXServer::RefusingXServer() {
    mkdir("/tmp/.X11-unix", 01777);
    for (int candidate = 347; candidate < 1000 && listener < 0; ++candidate) {
        // The lock file every X server takes, so that no Xvfb picks this number meanwhile.
        const std::string lock = "/tmp/.X" + std::to_string(candidate) + "-lock";
        // O_EXCL makes the claim atomic: if the lock file exists, the open fails and the next
        // number is tried.
        const int lockFd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
        if (lockFd < 0) {
            continue;
        }
        char pidText[16];
        std::snprintf(pidText, sizeof pidText, "%10d\n", static_cast<int>(getpid()));
        // The text is always 11 bytes: the process id right-aligned in ten columns, then a line
        // feed.
        const ssize_t written = write(lockFd, pidText, 11);
        close(lockFd);
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(candidate);
        struct stat existing;
        // A socket path that already exists belongs to someone else, so only the lock just created
        // is removed. lstat also notices a dangling symbolic link.
        if (written != 11 || lstat(path.c_str(), &existing) == 0) {
            unlink(lock.c_str());
            continue;
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
        listener = listenOn(address, sizeof address);
        if (listener < 0) {
            unlink(lock.c_str());
            continue;
        }
        // Stored only after listening succeeded, so the destructor never unlinks files of a number
        // that was given up.
        number = candidate;
        socketPath = path;
        lockPath = lock;
    }
    int fds[2];
    // If the pipe cannot be made, wakeRead stays -1 and serve() starts no thread, since nothing
    // could wake it.
    if (listener >= 0 && pipe2(fds, O_CLOEXEC) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }
}

RefusingXServer::~RefusingXServer() {
    // The thread must be joined before the descriptors it polls are closed.
    stop();
    for (int* fd : {&listener, &wakeRead, &wakeWrite}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    if (!socketPath.empty()) {
        unlink(socketPath.c_str());
    }
    if (!lockPath.empty()) {
        unlink(lockPath.c_str());
    }
}

// Clearing the paths matters as much as closing: otherwise the child's destructor would unlink the
// socket and lock that the parent still uses. The number stays, so displayName() keeps working.
void RefusingXServer::forget() {
    for (int* fd : {&listener, &wakeRead, &wakeWrite}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    socketPath.clear();
    lockPath.clear();
}

void RefusingXServer::serve() {
    // Assigning to a thread that is still joinable would terminate the program, hence the last
    // condition.
    if (listener >= 0 && wakeRead >= 0 && !server.joinable()) {
        server = std::thread([this] { loop(); });
    }
}

int RefusingXServer::stop() {
    if (server.joinable()) {
        const char stopByte = 0;
        if (write(wakeWrite, &stopByte, 1) != 1) {
            // The thread still ends at the next client; nothing else to do here.
        }
        server.join();
    }
    return refused.load();
}

void RefusingXServer::loop() {
    for (;;) {
        pollfd waits[2] = {{listener, POLLIN, 0}, {wakeRead, POLLIN, 0}};
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Checked before the listener, so stopping wins over clients still queued. The byte is
        // left in the pipe, so a loop started after stop() returns at once.
        if (waits[1].revents != 0) {
            return;
        }
        if (waits[0].revents != 0) {
            const int client = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                refuse(client);
                close(client);
                // Counts each accepted client, including one that left before its setup was
                // complete.
                ++refused;
            }
        }
    }
}

ScreenUser::ScreenUser(const std::string& displayName) {
    display = XOpenDisplay(displayName.c_str());
    if (display == nullptr) {
        return;
    }
    // The window may go away between two requests; that is no failure of the user's.
    XSetErrorHandler(tolerateXError);
    // The error handler above holds for the whole process, this one for a single display. It keeps
    // the address of the member, so the object must stay where it is.
    XSetIOErrorExitHandler(display, markLost, &lost);
}

ScreenUser::~ScreenUser() {
    if (display != nullptr) {
        XCloseDisplay(display);
    }
}

bool ScreenUser::waitForTestWindow(FoundPointerWindow& found,
                                   const std::function<bool()>& keepWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + kWaitLimit;
    // Ends with false when the connection is lost, the caller's condition turns false or the limit
    // passes.
    while (connected() && keepWaiting() && std::chrono::steady_clock::now() < deadline) {
        if (findPointerWindow(display, found)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

void ScreenUser::click(Window window, unsigned int button, int times) {
    if (connected()) {
        clickInWindow(display, window, button, times);
    }
}

}  // namespace e2e
