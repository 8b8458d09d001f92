// mousediag's exit status and hints for sessions on the sysfs fixture trees, which only the Linux
// backends read, and for a library that the Linux loader cannot load.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

// Runs mousediag through runHost on a fixture mouse and checks what a caller gets back: the exit
// status, one explaining line on the error output, and the announcement of a try. Each run starts
// in a fresh TempDir, so no file of an earlier run can change the result. The case tables pair
// arguments, and where needed an environment, with the expected status or text. The tests share
// only the helpers, so their order does not matter.
TEST(ExitStatus, FollowsEveryReply) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // The cancel cases differ in one thing at a time: without id the session has no device, with
    // id alone the device has no test, and with diagscd as well cancel succeeds. diagnose needs no
    // id before it.
    const Case cases[] = {
        {{"version"}, 0},
        {{"catalog"}, 0},
        {{"id"}, 0},
        {{"list"}, 0},
        {{"env"}, 0},
        {{"diagnose", "mouse0"}, 0},
        {{"diagnose", "mouse5"}, 1},
        {{"send", "<runDiagnosis device=\"mouse5\" component=\"durizer.so\"/>"}, 1},
        {{"cancel", "mouse0", "pointerTest"}, 1},
        // Online the device carries no test.
        {{"id", "cancel", "mouse0", "pointerTest"}, 1},
        {{"--environment", "diagscd", "id", "cancel", "mouse0", "pointerTest"}, 0},
        {{"send", "<bogus/>"}, 1},
        {{"--environment", "diagscd", "run", "mouse0"}, 1},
        {{"--environment", "diagscd", "run", "mouse0", "--retries", "6"}, 1},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& arg : c.args) {
            label += arg + " ";
        }
        SCOPED_TRACE(label);
        TempDir dir;
        const HostRun run = runHost(c.args, dir.path(), onPs2Mouse());
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        // A failed session still has to write its reply to standard output, so a status of 1 does
        // not mean empty output.
        EXPECT_FALSE(run.out.empty());
    }
}

TEST(Hints, SayWhatToDoAboutTheFailure) {
    TempDir noDevices;
    Environment empty = onPs2Mouse();
    // The last entry of onPs2Mouse() has to be DURIZER_SYSFS_ROOT, because this replaces its value
    // by position. A variable added after it there would be overwritten here instead.
    empty.back().second = noDevices.path();
    Environment elsewhere = onPs2Mouse();
    // No X server is expected on display 987. The "no display" case needs the opposite, a session
    // without DISPLAY, so onPs2Mouse() must not set it.
    elsewhere.emplace_back("DISPLAY", ":987");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        Environment environment;
        std::string hint;
    };
    const Case cases[] = {
        {"unknown device after id",
         {"run", "mouse9"},
         onPs2Mouse(),
         "mousediag: no device mouse9; id found mouse0\n"},
        {"unknown device to diagnose",
         {"diagnose", "mouse9"},
         onPs2Mouse(),
         "mousediag: no device mouse9; id found mouse0\n"},
        {"no devices at all",
         {"run", "mouse0"},
         empty,
         "mousediag: no device mouse0: id found no pointing devices in " + noDevices.path() +
             "/class/input (DURIZER_SYSFS_ROOT sets another sysfs root)\n"},
        {"no id in the session",
         {"cancel", "mouse3", "pointerTest"},
         onPs2Mouse(),
         "mousediag: no device mouse3 in this session: devices come from id (send id first) "
         "or from a --state file\n"},
        {"retries out of range",
         {"--environment", "diagscd", "run", "mouse0", "--retries", "6"},
         onPs2Mouse(),
         "mousediag: --retries 6 is out of range: retries (the tries after a failed one) is 0 "
         "to 5\n"},
        {"fault check out of range",
         {"--environment", "diagscd", "run", "mouse0", "--retries", "0", "--hold", "11"},
         onPs2Mouse(),
         "mousediag: a fault check is out of range: --clicks 1 to 50, --hold 1 to 10 seconds, "
         "--buttons 1 to 7 (1 middle, 2 back, 4 forward), --wheel 1 to 50, --still 1 to 10 "
         "seconds\n"},
        {"no display",
         {"--environment", "diagscd", "run", "mouse0", "--retries", "0"},
         onPs2Mouse(),
         "mousediag: DISPLAY is not set, so the pointer test window has no X display to open "
         "on; run it on a desktop, or on Xvfb with DISPLAY=:N\n"},
        {"display that cannot be opened",
         {"--environment", "diagscd", "run", "mouse0", "--retries", "0"},
         elsewhere,
         "mousediag: the pointer test window could not be opened on display :987 (DISPLAY); "
         "is that X server running, and may this user use it?\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const HostRun run = runHost(c.args, dir.path(), c.environment);
        EXPECT_EQ(run.status, 1) << run.out;
        // The check after this one searches from just behind the start of the hint, because a run
        // may print its "mousediag: try 1 of 1: " line earlier. If the hint is missing, npos + 1
        // is 0 and that check covers the whole error output.
        EXPECT_NE(run.err.find(c.hint), std::string::npos) << run.err;
        // One hint at most.
        EXPECT_EQ(run.err.find("mousediag: ", run.err.find(c.hint) + 1), std::string::npos)
            << run.err;
    }
}

TEST(Hints, LibraryThatCannotBeLoadedGivesTheReasonAndTheOption) {
    TempDir dir;
    // The file exists but holds plain text, so the loader finds it and then rejects it.
    writeFile(dir.file("not-a-library.so"), "text");
    const HostRun run = runHost({"--lib", "./not-a-library.so", "version"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    // This is the host's own prefix, which names the file once. The next check wants the name with
    // its colon a second time, from the loader: find and rfind give the same position unless it
    // occurs at least twice.
    EXPECT_NE(run.err.find("mousediag: cannot use ./not-a-library.so: "), std::string::npos);
    // The loader's reason.
    EXPECT_NE(run.err.find("not-a-library.so: "), run.err.rfind("not-a-library.so: ")) << run.err;
    EXPECT_NE(run.err.find("name the library with --lib PATH"), std::string::npos) << run.err;
}

TEST(RunProgress, ShowsEachTryAsItStarts) {
    struct Case {
        std::vector<std::string> retries;
        std::vector<std::string> lines;
    };
    // The total is the retries plus the first try: 0 gives "1 of 1" and the default gives "1 of
    // 2", so the default is 1. A value of 6 is out of range and no try starts. The line appears
    // even though these runs have no display to open the window on.
    const Case cases[] = {
        {{},
         {"mousediag: try 1 of 2: the window waits up to 30 seconds for two left presses in "
          "the upper-left pane and two right presses in the lower-right pane\n"}},
        {{"--retries", "0"}, {"mousediag: try 1 of 1: "}},
        {{"--retries", "6"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.retries.empty() ? "default" : c.retries[1]);
        TempDir dir;
        std::vector<std::string> args = {"--environment", "diagscd", "run", "mouse0"};
        args.insert(args.end(), c.retries.begin(), c.retries.end());
        const HostRun run = runHost(args, dir.path(), onPs2Mouse());
        for (const std::string& line : c.lines) {
            EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
        }
        if (c.lines.empty()) {
            // The hint for --retries 6 is printed in this case, and it passes only because it says
            // "retries" and "tries". Wording that contains "try " would fail here.
            EXPECT_EQ(run.err.find("try "), std::string::npos) << run.err;
        }
    }
}

}  // namespace
