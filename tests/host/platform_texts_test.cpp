// mousediag's texts name the platform it was built for: its library, how discovery finds the
// devices and where the pointer test window opens. The same cases run in the Linux build and,
// under Wine, in the Windows build.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

#if defined(_WIN32)
constexpr bool kWindows = true;
#else
constexpr bool kWindows = false;
#endif

// One command line with its exit status and the text each platform must print. Both texts are
// compiled into each build, so a wording change has to be made in the right one of the two.
struct Case {
    const char* what;
    std::vector<std::string> args;
    Environment environment;
    int status;
    std::string linuxText;    // on standard output or error
    std::string windowsText;  // the same on Windows
};

TEST(PlatformTexts, HintsNameThisPlatformsLibraryDiscoveryAndWindow) {
    // Stays empty and outlives the runs, since its path serves both as the sysfs root and inside
    // the expected messages.
    TempDir noDevices;
    // Online, without a display; on Linux a sysfs tree without input devices. Wine's management
    // service has no pointing devices.
    const Environment none = {{"KESTRIX_CD", ""},
                              {"VORPEL", ""},
                              {"DISPLAY", ""},
                              {"DURIZER_WMI_ANSWER", ""},
                              {"DURIZER_SYSFS_ROOT", noDevices.path()}};
    Environment saved = none;
    // This replaces the last entry of none, so DURIZER_SYSFS_ROOT has to stay last there. The
    // earlier entry that removes DURIZER_WMI_ANSWER remains in the list, and the new value comes
    // after it; runHost passes the changes on in that order.
    saved.back() = {"DURIZER_WMI_ANSWER", kFixtures + "/wmi-ps2/answer.xml"};
    // The messages name the folder searched, not the root itself: a root of /tmp/x gives "in
    // /tmp/x/class/input".
    const std::string sysfs = "in " + noDevices.path() + "/class/input";
    const Case cases[] = {
        {"library that cannot be loaded",
         {"--lib", "nope.dll", "version"},
         none,
         1,
         "(by default mousediag loads libdurizer.so from its own directory, or else the "
         "installed libdurizer.so.9)\n",
         "(by default mousediag loads durizer.dll from its own folder, or else the durizer.dll "
         "that Windows finds on its DLL search path)\n"},
        {"no pointing devices",
         {"run", "mouse9"},
         none,
         1,
         "mousediag: no device mouse9: id found no pointing devices " + sysfs +
             " (DURIZER_SYSFS_ROOT sets another sysfs root)\n",
         "mousediag: no device mouse9: id found no pointing devices in WMI's "
         "Win32_PointingDevice class (DURIZER_WMI_ANSWER=FILE reads a saved answer instead)\n"},
        {"empty device list",
         {"list"},
         none,
         0,
         "No pointing devices found " + sysfs + ".\n",
         "No pointing devices found in WMI's Win32_PointingDevice class.\n"},
        {"window without a display",
         {"--environment", "diagscd", "run", "mouse0", "--retries", "0"},
         saved,
         1,
         "mousediag: DISPLAY is not set, so the pointer test window has no X display to open "
         "on; run it on a desktop, or on Xvfb with DISPLAY=:N\n",
         "mousediag: the pointer test window could not be opened on the desktop; run "
         "mousediag.exe in a session with a desktop (not as a service)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const HostRun run = runHost(c.args, dir.path(), c.environment);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const std::string& text = kWindows ? c.windowsText : c.linuxText;
        // Both streams are joined, so a case need not say which one carries its text. The text
        // must appear in one unbroken piece, spaces and line ends included.
        EXPECT_NE((run.out + run.err).find(text), std::string::npos) << run.out << run.err;
    }
}

TEST(PlatformTexts, HelpNamesOnlyThisPlatform) {
    struct Words {
        std::vector<std::string> present;
        std::vector<std::string> absent;
    };
    // The comma is part of the first phrase, so a longer file name such as libdurizer.so.9 in that
    // place would not match.
    const Words linuxWords = {{"Loads libdurizer.so,", "libdurizer.so.9 that the loader finds",
                               "DURIZER_SYSFS_ROOT", "X display (DISPLAY)"},
                              {"durizer.dll", "WMI", "DURIZER_WMI_ANSWER"}};
    // The phrase about the desktop contains the line break of the help text, so wrapping that
    // paragraph differently fails the test.
    const Words windowsWords = {{"Loads durizer.dll,", "durizer.dll beside this program", "WMI",
                                 "DURIZER_WMI_ANSWER=FILE", "opens on the\ndesktop"},
                                {"libdurizer", "sysfs", "DISPLAY", "X display"}};
    TempDir dir;
    const HostRun run = runHost({"--help"}, dir.path());
    // Stops here if the help fails, as the word checks below would then report one failure after
    // another for a single cause.
    ASSERT_EQ(run.status, 0);
    const Words& words = kWindows ? windowsWords : linuxWords;
    for (const std::string& word : words.present) {
        EXPECT_NE(run.out.find(word), std::string::npos) << word;
    }
    // The search is case-sensitive, which is why "DISPLAY" and "X display" are separate entries in
    // the Windows list.
    for (const std::string& word : words.absent) {
        EXPECT_EQ(run.out.find(word), std::string::npos) << word;
    }
}

}  // namespace
