// Names Windows cannot store as the state file: the save is refused with the reason in the
// debug log, like any other failed save, and nothing is written anywhere.
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>
#include <io.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "frame/entry_points.h"
#include "support/child_process.h"

namespace {

// Standard error (the descriptor the debug log writes to) goes to a file while alive.
class StderrToFile {
  public:
    StderrToFile() : saved_(_dup(2)) {
        std::fflush(stderr);
        std::FILE* file = std::fopen(kPath, "w");
        _dup2(_fileno(file), 2);
        std::fclose(file);
    }
    ~StderrToFile() {
        std::fflush(stderr);
        _dup2(saved_, 2);
        _close(saved_);
        std::remove(kPath);
    }
    StderrToFile(const StderrToFile&) = delete;
    StderrToFile& operator=(const StderrToFile&) = delete;

    std::string text() const {
        std::fflush(stderr);
        std::ifstream in(kPath, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        return content.str();
    }

  private:
    static constexpr const char* kPath = "stderr.txt";
    int saved_;
};

bool onlyTheCaptureIsHere() {
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        if (entry.path().filename() != "stderr.txt") {
            return false;
        }
    }
    return true;
}

TEST(ReservedNames, StateFileIsRefusedWithTheReason) {
    struct Case {
        const char* name;
        const char* reason;  // what the log says after "State file NAME not saved: "
    };
    const Case cases[] = {
        {"con.state", "CON is a device name on Windows"},
        {"nul", "NUL is a device name on Windows"},
        {"AUX", "AUX is a device name on Windows"},
        {"com1.state", "COM1 is a device name on Windows"},
        {"lpt1", "LPT1 is a device name on Windows"},
        {"a:b.state", "Windows does not allow ':' in a file name"},
        {"q?.state", "Windows does not allow '?' in a file name"},
        // A separator on Windows: the folder "back" is not there.
        {"back\\slash.state", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runInFreshProcess(
            [&c] {
                Initialize("<config debugEnabled=\"1\"/>");
                StderrToFile log;
                Uninitialize(
                    (std::string("<config persistentFilename=\"") + c.name + "\"/>").c_str());
                const std::string said = std::string("State file ") + c.name + " not saved: ";
                EXPECT_NE(log.text().find(said + c.reason), std::string::npos) << log.text();
                EXPECT_TRUE(onlyTheCaptureIsHere());
            },
            "durizer-reserved-");
    }
}

// A device is never opened as the state file (a serial port or the console could block): the
// component starts fresh and the device is not written either.
TEST(ReservedNames, DeviceIsNotReadAsTheStateFile) {
    runInFreshProcess(
        [] {
            const char* config = "<config debugEnabled=\"1\" persistentFilename=\"COM1\"/>";
            StderrToFile log;
            Initialize(config);
            EXPECT_TRUE(IsInitialized());
            Uninitialize(config);
            EXPECT_NE(log.text().find("State file COM1 cannot be read, starting fresh and leaving "
                                      "it as it is: not a regular file but the device COM1"),
                      std::string::npos)
                << log.text();
            EXPECT_NE(log.text().find("State file COM1 not saved"), std::string::npos);
            EXPECT_TRUE(onlyTheCaptureIsHere());
        },
        "durizer-reserved-");
}

}  // namespace
