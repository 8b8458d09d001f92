// mousediag's sessions on the pointing devices and USB trees of the sysfs fixtures, which only the
// Linux backends read: the hint of an online run, and the questions of the USB check.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

// An ordinary desktop is online, where discovered devices carry no test.
TEST(Mousediag, RunOnlineHintsAtTheEnvironmentSwitch) {
    struct Case {
        std::vector<std::string> args;
        bool hint;
    };
    const std::string hint = "try --environment diagscd";
    const Case cases[] = {
        {{"run", "mouse0"}, true},
        {{"--environment", "diagscd", "run", "mouse0", "--test", "noSuchTest"}, false},
        {{"run", "mouse7"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.back());
        TempDir dir;
        auto environment = kOnline;
        environment.emplace_back("DURIZER_SYSFS_ROOT",
                                 std::string(DURIZER_FIXTURES_DIR) + "/sysfs-ps2");
        const HostRun run = runHost(c.args, dir.path(), environment);
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("<testResult"), std::string::npos) << run.out;
        EXPECT_EQ(run.err.find(hint) != std::string::npos, c.hint) << run.err;
    }
}

// The pointing devices of one fixture tree and the USB tree of another, as one sysfs root.
class CombinedSysfs {
  public:
    CombinedSysfs(const std::string& inputTree, const std::string& usbTree) {
        const std::string fixtures = DURIZER_FIXTURES_DIR;
        std::filesystem::create_directories(dir.file("bus"));
        std::filesystem::create_directory_symlink(fixtures + "/" + inputTree + "/class",
                                                  dir.file("class"));
        std::filesystem::create_directory_symlink(fixtures + "/" + inputTree + "/devices",
                                                  dir.file("devices"));
        std::filesystem::create_directory_symlink(fixtures + "/" + inputTree + "/bus/serio",
                                                  dir.file("bus/serio"));
        std::filesystem::create_directory_symlink(fixtures + "/" + usbTree + "/bus/usb",
                                                  dir.file("bus/usb"));
    }
    const std::string& path() const { return dir.path(); }

  private:
    TempDir dir;
};

// With a USB mouse plugged in, the pointer test asks to unplug it before each try; mousediag
// shows the question with its options and answers it.
TEST(Mousediag, QuestionsAreShownAndAnswered) {
    CombinedSysfs sysfs("sysfs-ps2", "usb-boot-mouse");
    TempDir dir;
    auto environment = kOnline;
    environment.emplace_back("DURIZER_SYSFS_ROOT", sysfs.path());
    const HostRun run =
        runHost({"--environment", "diagscd", "--answer", "0", "run", "mouse0", "--check-usb"},
                dir.path(), environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("currentState=\"failed\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("72016"), std::string::npos) << run.out;
    EXPECT_NE(
        run.err.find("[prompt] USB Mouse is detected, Please unplug it.\n  0) OK\nanswer: 0\n"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("[prompt] USB Mouse is detected, Please unplug it. (try #2)\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("[update] mouse0/pointerTest 0% running\n"), std::string::npos);
    // Each try is announced before its question; the second one is named by the question.
    const size_t second = run.err.find("mousediag: try 2 of 2: ");
    EXPECT_LT(run.err.find("mousediag: try 1 of 2: "), second) << run.err;
    EXPECT_LT(second, run.err.find("[prompt] USB Mouse is detected, Please unplug it. (try #2)"))
        << run.err;
    EXPECT_NE(run.err.find("[update] mouse0/pointerTest 100% failed\n"), std::string::npos);
}

}  // namespace
