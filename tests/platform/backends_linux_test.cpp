#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "model/file_exists.h"
#include "model/thread.h"
#include "platform/file_lock.h"
#include "platform/file_read.h"
#include "platform/threads.h"
#include "platform/tick_count.h"
#include "support/debug_log_capture.h"
#include "support/ordinary_user.h"
#include "support/temporary_directory.h"

namespace {

TEST(TickCount, DifferencesSurviveTheWrapAround) {
    struct Case {
        uint32_t start, end, elapsed;
    };
    const Case cases[] = {
        {1000, 1500, 500},
        {0xFFFFFF00u, 0x100u, 0x200u},
        {0xFFFFFFFFu, 0, 1},
        {7, 7, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ticksBetween(c.start, c.end), c.elapsed) << c.start << " " << c.end;
    }
    uint32_t before = tickCount();
    EXPECT_LT(ticksBetween(before, tickCount()), 60000u);
}

int idleBody(void*) {
    return 0;
}

// With no process left to the user the system refuses every new thread: the number and the
// system's words for it reach the caller and the debug log.
TEST(Threads, RefusedStartKeepsTheSystemsReason) {
    asOrdinaryUser([] {
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_NPROC, &old), 0);
        const rlimit none{0, old.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_NPROC, &none), 0);
        ThreadStartFailure failure;
        const bool started = startPlatformThread([](void*) {}, nullptr, failure) != nullptr;

        std::string threadLog;
        bool launched = false;
        {
            const DebugLogCapture log;
            launched = ThreadPhoManager::Create(&idleBody)->launch(nullptr);
            threadLog = log.text();
        }
        setrlimit(RLIMIT_NPROC, &old);

        EXPECT_FALSE(started);
        EXPECT_EQ(failure.code, EAGAIN);
        EXPECT_EQ(failure.reason, std::strerror(EAGAIN));
        EXPECT_FALSE(launched);
        EXPECT_NE(threadLog.find(std::string("Unable to start new thread (err=") +
                                 std::to_string(EAGAIN) + ")\n  " + std::strerror(EAGAIN) + "\n"),
                  std::string::npos)
            << threadLog;
    });
}

TEST(FileExists, TrueOnlyForFilesThatOpen) {
    ScopedWorkDir dir;
    dir.write("present.txt", "x");
    dir.write("empty.txt", "");
    EXPECT_TRUE(fileExists("present.txt"));
    EXPECT_TRUE(fileExists("empty.txt"));
    EXPECT_FALSE(fileExists("absent.txt"));
    EXPECT_FALSE(fileExists(""));
}

// Only regular files are read; a pipe or a device answers at once, without a byte read.
TEST(RegularFileReader, StatusForEachKindOfPath) {
    ScopedWorkDir dir;
    dir.write("text", "0123456789");
    ASSERT_EQ(mkfifo("pipe", 0600), 0);
    ASSERT_EQ(mkdir("folder", 0700), 0);
    struct Case {
        const char* path;
        FileReadOptions options;
        FileReadStatus status;
        const char* content;
    };
    const Case cases[] = {
        {"text", {}, FileReadStatus::read, "0123456789"},
        {"text", {.limit = 10}, FileReadStatus::read, "0123456789"},
        {"text", {.limit = 9}, FileReadStatus::tooLarge, ""},
        {"text", {.limit = 4, .truncate = true}, FileReadStatus::read, "0123"},
        {"text", {.lock = true}, FileReadStatus::read, "0123456789"},
        {"absent", {}, FileReadStatus::missing, ""},
        {"text/below", {}, FileReadStatus::missing, ""},
        {"pipe", {}, FileReadStatus::notRegular, ""},
        {"folder", {}, FileReadStatus::notRegular, ""},
        {"/dev/zero", {.limit = 4}, FileReadStatus::notRegular, ""},
    };
    for (const Case& c : cases) {
        const FileReadResult result = readRegularFile(c.path, c.options);
        EXPECT_EQ(result.status, c.status) << c.path;
        EXPECT_EQ(result.content, c.content) << c.path;
        EXPECT_EQ(result.reason.empty(), c.status == FileReadStatus::read) << c.path;
    }
    EXPECT_FALSE(fileExists("pipe"));
}

// Sizes around the read step, limits at and below the size, and a file that says it is empty.
TEST(RegularFileReader, ReadsWholeFilesOfEverySize) {
    ScopedWorkDir dir;
    auto bytes = [](size_t size) {
        std::string text(size, 'x');
        for (size_t i = 0; i < size; ++i) {
            text[i] = static_cast<char>('a' + i % 23);
        }
        return text;
    };
    for (const size_t size :
         {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{300000}}) {
        SCOPED_TRACE(size);
        const std::string text = bytes(size);
        dir.write("file", text);
        EXPECT_EQ(readRegularFile("file").content, text);
        EXPECT_EQ(readRegularFile("file", {.limit = size}).content, text);
        EXPECT_EQ(readRegularFile("file", {.limit = size - 1}).status, FileReadStatus::tooLarge);
        EXPECT_EQ(readRegularFile("file", {.limit = size / 2, .truncate = true}).content,
                  text.substr(0, size / 2));
    }
    const FileReadResult proc = readRegularFile("/proc/self/status");
    EXPECT_EQ(proc.status, FileReadStatus::read);
    EXPECT_NE(proc.content.find("Name:"), std::string::npos);
}

// Whether another process could take a write lock on the file right now.
bool otherProcessCouldWrite(const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        int descriptor = open(path.c_str(), O_RDWR);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        fcntl(descriptor, F_GETLK, &probe);
        _exit(probe.l_type == F_UNLCK ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(FileLock, HeldWhileReadingAndReleasedAfterwards) {
    ScopedWorkDir dir;
    dir.write("dictionary.xml", "<d/>");
    std::string path = (dir.path() / "dictionary.xml").string();
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(otherProcessCouldWrite(path));
    EXPECT_TRUE(lockWholeFile(file));
    EXPECT_FALSE(otherProcessCouldWrite(path));
    unlockWholeFile(file);
    EXPECT_TRUE(otherProcessCouldWrite(path));
    std::fclose(file);
    EXPECT_FALSE(lockWholeFile(static_cast<std::FILE*>(nullptr)));
}

TEST(FileLock, GivesUpWhenAnotherProcessHoldsTheFile) {
    ScopedWorkDir dir;
    dir.write("busy.xml", "<d/>");
    std::string path = (dir.path() / "busy.xml").string();
    int ready[2];
    int release[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(release), 0);
    pid_t child = fork();
    if (child == 0) {
        int descriptor = open(path.c_str(), O_RDWR);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        fcntl(descriptor, F_SETLK, &lock);
        char byte = 1;
        (void)!write(ready[1], &byte, 1);
        (void)!read(release[0], &byte, 1);
        _exit(0);
    }
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    EXPECT_FALSE(lockWholeFile(file));  // after its ten tries; the caller reads anyway
    ASSERT_EQ(write(release[1], &byte, 1), 1);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(lockWholeFile(file));
    unlockWholeFile(file);
    std::fclose(file);
    for (int end : {ready[0], ready[1], release[0], release[1]}) {
        close(end);
    }
}

}  // namespace
