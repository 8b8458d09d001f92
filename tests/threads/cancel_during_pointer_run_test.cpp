// A cancelTest from another thread while the Mouse Pointer Test's window waits for the user, on a
// private X server: answered at once, and the run ends canceled. Other threads' commands
// meanwhile complete as well.

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "threads/thread_host.h"
#include "xml/xml_object.h"

namespace {

// The user's side: waits for the window (the try is under way then), has `whileShown` run, then
// presses both buttons twice in their panes, which ends the try.
void withTheWindowShown(const std::string& displayName, const std::atomic<bool>& runEnded,
                        const std::function<void()>& whileShown) {
    e2e::ScreenUser user(displayName);
    ASSERT_TRUE(user.connected());
    FoundPointerWindow window;
    ASSERT_TRUE(user.waitForTestWindow(window, [&] { return !runEnded.load(); }))
        << "no pointer test window";
    whileShown();
    user.click(window.panes[0].window, e2e::kLeftButton, 2);
    user.click(window.panes[1].window, e2e::kRightButton, 2);
}

TEST(CancelFromAnotherThread, AnsweredAtOnceWhileThePointerWindowWaitsAndTheRunEndsCanceled) {
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";

    e2e::HostProcess host([&] {
        setenv("DISPLAY", server.displayName().c_str(), 1);
        std::atomic<bool> running{false};
        threads::onEvent = [&](const std::string& event) {
            const XmlObject parsed(event);
            if (parsed.name == "diagUpdate" &&
                parsed.getAttribute("currentState", "") == "running") {
                running = true;
            }
        };
        setenv("KESTRIX_CD", "1", 1);
        unsetenv("VORPEL");
        setenv("DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2").c_str(), 1);
        loadedLibrary().initialize(e2e::configuration().c_str());
        loadedLibrary().registerCallback(&threads::threadSafeCallback);
        const XmlObject identified(loadedLibrary().send("<id component=\"durizer.so\"/>"));
        ASSERT_EQ(e2e::deviceNamesOf(identified), std::vector<std::string>{"mouse0"});

        std::atomic<bool> runEnded{false};
        bool runEndedBeforeCancelReply = true;
        std::string runReply;
        std::string cancelReply;
        threads::onThreads(4, [&](int thread) {
            if (thread == 0) {
                runReply =
                    loadedLibrary().send(e2e::runPointerTestCommand("mouse0", {{"retries", "0"}}));
                runEnded = true;
            } else if (thread == 1) {
                withTheWindowShown(server.displayName(), runEnded, [&] {
                    cancelReply = loadedLibrary().send(
                        "<cancelTest device=\"mouse0\" test=\"pointerTest\" "
                        "component=\"durizer.so\"/>");
                    runEndedBeforeCancelReply = runEnded;
                });
            } else {
                // Waits its turn (or runs while the run calls the host); complete either way.
                while (!running) {
                    std::this_thread::yield();
                }
                const char* command =
                    thread == 2 ? "<getDiagVersion/>" : "<catalog component=\"durizer.so\"/>";
                const std::string reply = loadedLibrary().send(command);
                EXPECT_EQ(XmlObject(reply).name, thread == 2 ? "diagVersion" : "catResult")
                    << reply;
            }
        });
        threads::onEvent = nullptr;

        EXPECT_FALSE(runEndedBeforeCancelReply) << "the cancel waited for the run";
        const XmlObject cancel(cancelReply);
        EXPECT_EQ(cancel.name, "diagOutput") << cancelReply;
        EXPECT_EQ(cancel.getAttribute("type", ""), "cancelTest");
        EXPECT_EQ(cancel.getAttribute("status", ""), "Success");
        const XmlObject run(runReply);
        EXPECT_EQ(run.name, "testResult") << runReply;
        EXPECT_EQ(run.getAttribute("currentState", ""), "canceled") << runReply;
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

}  // namespace
