// Files the library reads that are no regular files, and saves that fail: the host never hangs,
// nothing is replaced that could not be read, and the debug log says what happened.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "support/file_size_limit.h"

namespace {

// A child that hangs on a pipe is killed by the alarm and so fails the test instead of the run.
constexpr unsigned kHangSeconds = 20;

// Standard error into a pipe while alive, for a test in which files cannot grow; the little
// that is logged fits the pipe.
class StderrPipe {
  public:
    StderrPipe() {
        std::fflush(stderr);
        saved_ = dup(2);
        if (pipe(ends_) == 0) {
            dup2(ends_[1], 2);
        }
    }
    ~StderrPipe() {
        restore();
        close(ends_[0]);
    }
    std::string text() {
        restore();
        std::string read;
        char buffer[4096];
        for (ssize_t got; (got = ::read(ends_[0], buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<size_t>(got));
        }
        return read;
    }

  private:
    void restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            close(ends_[1]);  // the reader sees the end of the text
            saved_ = -1;
        }
    }
    int saved_ = -1;
    int ends_[2] = {-1, -1};
};

const char* const kDebugConfig =
    R"(<config persistentFilename="state.bin" component="durizer.so" debugEnabled="1"/>)";

// A pipe in each role the library reads a file in; nobody ever writes to it.
TEST(SpecialFiles, PipeInAnyRoleIsTreatedAsUnreadable) {
    struct Case {
        const char* pipe;
        bool translated;  // the translator is started, so that dictionaries are read
        const char* command;
    };
    const Case cases[] = {
        {"state.bin", false, "<getDiagVersion/>"},
        {"durizer.de.xml", true, "<getDiagVersion/>"},
        {"durizer.err.xml", true, "<getDiagVersion/>"},
        {"sdl.de.xml", true, "<getDiagVersion/>"},
        // Every error reply asks the run environment whether to write the failure file.
        {"diagconfig.xml", false, "<bogus component=\"durizer.so\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pipe);
        inFreshProcess([&c] {
            alarm(kHangSeconds);
            setenv("KESTRIX_CD", "1", 1);
            ASSERT_EQ(mkfifo(c.pipe, 0600), 0);
            LoadedLibrary& lib = loadedLibrary();
            std::string log;
            {
                StderrCapture capture;
                if (c.translated) {
                    lib.initialize(kDebugConfig);  // turns the debug log on
                    lib.initializeTranslator("de");
                }
                lib.initialize(kDebugConfig);
                EXPECT_TRUE(lib.isInitialized());
                EXPECT_NE(lib.send(c.command), "");
                lib.uninitialize(kDebugConfig);
                log = capture.text();
            }
            EXPECT_NE(log.find(c.pipe), std::string::npos) << log;
            struct stat info {};
            ASSERT_EQ(lstat(c.pipe, &info), 0);
            EXPECT_TRUE(S_ISFIFO(info.st_mode));
        });
    }
}

// A save that fails leaves the previous state file and says why on the debug log.
TEST(SpecialFiles, FailedSaveIsLogged) {
    struct Case {
        const char* what;
        bool fullDisk;
        bool directoryAtPath;
        const char* reason;
    };
    const Case cases[] = {
        {"full disk", true, false, "File too large"},
        {"directory at the path", false, true, "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFreshProcess([&c] {
            LoadedLibrary& lib = loadedLibrary();
            writeFile("state.bin", "");  // damaged: moved aside, a fresh component starts
            lib.initialize(kDebugConfig);
            if (c.directoryAtPath) {
                ASSERT_EQ(mkdir("state.bin", 0700), 0);
            }
            std::string log;
            {
                StderrPipe capture;
                {
                    FileSizeLimit limit(c.fullDisk ? 10 : RLIM_INFINITY);
                    lib.uninitialize(kDebugConfig);
                }
                log = capture.text();
            }
            EXPECT_NE(log.find("state.bin"), std::string::npos) << log;
            EXPECT_NE(log.find(c.reason), std::string::npos) << log;
            std::vector<std::string> expected = {"state.bin.damaged"};
            if (c.directoryAtPath) {
                expected.insert(expected.begin(), "state.bin");
            }
            EXPECT_EQ(directoryEntries(), expected);
        });
    }
}

}  // namespace
