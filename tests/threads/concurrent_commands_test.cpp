// The exports driven from several host threads at once: every mix of commands, replies that stay
// each thread's own, Initialize and Uninitialize from other threads, and commands sent by a
// helper thread while the host's callback waits for it.

#include <atomic>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_host.h"
#include "threads/thread_host.h"
#include "xml/xml_object.h"

namespace {

constexpr const char* kVersionReply = "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>";
constexpr int kIterations = 40;

// A command and the root names its reply may have ("" for the empty reply).
struct Command {
    const char* text;
    std::vector<std::string> roots;
};

const std::vector<Command>& allCommands() {
    static const std::vector<Command> commands = {
        {"<getDiagVersion/>", {"diagVersion"}},
        {"<id component=\"durizer.so\"/>", {"idResult"}},
        {"<catalog component=\"durizer.so\"/>", {"catResult"}},
        // On-line the devices offer no test, off-line its window cannot open: a failed result.
        {"<runTest device=\"mouse0\" test=\"pointerTest\" component=\"durizer.so\"/>",
         {"testResult"}},
        // Off-line answered; on-line "Test not found"; "Device not found" while another
        // thread's id replaces the devices.
        {"<cancelTest device=\"mouse1\" test=\"pointerTest\" component=\"durizer.so\"/>",
         {"diagOutput", "error", "testResult"}},
        {"<deviceAction device=\"mouse1\"/>", {""}},
        {"<diagRunBegin><diagRun/></diagRunBegin>", {""}},
        {"<notACommand/>", {"error"}},
        {"<catalog", {"error"}},
        // The test that the runs run, read for the reply (its loop and recordNum); answered
        // whenever id came first and no id replaces the devices.
        {"<cancelTest device=\"mouse0\" test=\"pointerTest\" component=\"durizer.so\"/>",
         {"diagOutput"}},
    };
    return commands;
}

std::string rootOf(const std::string& reply) {
    return reply.empty() ? "" : XmlObject(reply).name;
}

void expectReply(const Command& command, const char* reply) {
    ASSERT_NE(reply, nullptr) << command.text;
    const std::string text = reply;
    const std::string root = rootOf(text);
    EXPECT_NE(std::find(command.roots.begin(), command.roots.end(), root), command.roots.end())
        << command.text << " answered " << text;
    if (root == "diagVersion") {
        EXPECT_EQ(text, kVersionReply);
    } else if (root == "idResult") {
        EXPECT_EQ(e2e::deviceNamesOf(XmlObject(text)),
                  (std::vector<std::string>{"mouse0", "mouse1"}));
    } else if (root == "catResult") {
        // The template, unnumbered whatever other threads' catalogs and ids do meanwhile.
        EXPECT_EQ(e2e::deviceNamesOf(XmlObject(text)), std::vector<std::string>{"mouse"}) << text;
    }
}

// Two commands whose buffers are both held before either is released: another thread's release
// must never reach them, and each release frees this thread's newest one.
void sendPair(const Command& first, const Command& second) {
    LoadedLibrary& library = loadedLibrary();
    const char* firstReply = library.executeCommand(first.text);
    const char* secondReply = library.executeCommand(second.text);
    std::this_thread::yield();
    expectReply(first, firstReply);
    expectReply(second, secondReply);
    library.freeLastCommandResult();
    expectReply(first, firstReply);  // still this thread's, still valid
    library.freeLastCommandResult();
}

void registerCallbackAgain() {
    const char* reply = loadedLibrary().setCallback(&threads::threadSafeCallback);
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(XmlObject(std::string(reply)).getAttribute("type", ""), "setCallback");
    loadedLibrary().freeLastCallbackResult();
}

struct Mix {
    const char* label;
    std::vector<size_t> commands;  // indexes into allCommands()
    bool setCallback;
    bool offline;
    bool identifiedFirst = false;  // id before the threads start
};

struct MixCase {
    Mix mix;
    int threadCount;
};

void PrintTo(const MixCase& c, std::ostream* out) {
    *out << c.mix.label << " on " << c.threadCount << " threads";
}

class CommandMixes : public ::testing::TestWithParam<MixCase> {};

TEST_P(CommandMixes, FromSeveralThreadsGiveEachThreadItsOwnCompleteReplies) {
    const MixCase c = GetParam();
    e2e::HostProcess host([&] {
        threads::startSession(c.mix.offline);
        if (c.mix.identifiedFirst) {
            expectReply(allCommands()[1], loadedLibrary().send(allCommands()[1].text).c_str());
        }
        const std::vector<Command>& commands = allCommands();
        threads::onThreads(c.threadCount, [&](int thread) {
            const size_t count = c.mix.commands.size();
            for (int i = 0; i < kIterations; ++i) {
                const size_t at = static_cast<size_t>(thread + i);
                sendPair(commands[c.mix.commands[at % count]],
                         commands[c.mix.commands[(at + 1) % count]]);
                if (c.mix.setCallback && (thread + i) % 5 == 0) {
                    registerCallbackAgain();
                }
            }
        });
        EXPECT_TRUE(loadedLibrary().isInitialized());
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

std::vector<MixCase> mixCases() {
    const std::vector<Mix> mixes = {
        {"Version", {0}, false, false},
        {"Id", {1}, false, false},
        {"CatalogAndId", {2, 1}, false, false},
        {"Every", {0, 1, 2, 3, 4, 5, 6, 7, 8}, true, false},
        // Runs and cancel requests of tests that id replaces meanwhile.
        {"RunsCancelsAndIdOffline", {3, 4, 1, 0}, false, true},
        // Cancel requests for the test in the middle of its runs' start and end.
        {"RunsAndCancelsOfOneTestOffline", {3, 9}, false, true, true},
    };
    std::vector<MixCase> cases;
    for (const Mix& mix : mixes) {
        for (int threadCount : {4, 8}) {
            cases.push_back({mix, threadCount});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Mixes, CommandMixes, ::testing::ValuesIn(mixCases()),
                         [](const auto& info) {
                             return std::string(info.param.mix.label) + "On" +
                                    std::to_string(info.param.threadCount) + "Threads";
                         });

// Uninitialize from another thread while a command waits in the host's callback: it waits for
// the command to end, and then takes the component away (saving it).
TEST(LifecycleFromAnotherThread, UninitializeWaitsForTheCommandInProgress) {
    e2e::HostProcess host([&] {
        std::atomic<bool> uninitializeCalled{false};
        std::atomic<bool> uninitializeReturned{false};
        std::atomic<bool> checked{false};
        std::thread stopper;
        threads::onEvent = [&](const std::string& event) {
            if (XmlObject(event).getAttribute("caption", "").rfind("Device Discovered", 0) != 0 ||
                stopper.joinable()) {
                return;
            }
            stopper = std::thread([&] {
                uninitializeCalled = true;
                loadedLibrary().uninitialize(e2e::configuration("state.bin").c_str());
                uninitializeReturned = true;
            });
            while (!uninitializeCalled) {
                std::this_thread::yield();
            }
            // Time for an Uninitialize that does not wait to do its harm.
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            EXPECT_FALSE(uninitializeReturned.load());
            EXPECT_TRUE(loadedLibrary().isInitialized());
            checked = true;
        };
        threads::startSession();
        const std::string reply = loadedLibrary().send("<id component=\"durizer.so\"/>");
        EXPECT_EQ(e2e::deviceNamesOf(XmlObject(reply)),
                  (std::vector<std::string>{"mouse0", "mouse1"}));
        ASSERT_TRUE(stopper.joinable());
        stopper.join();
        threads::onEvent = nullptr;
        EXPECT_TRUE(checked.load());
        EXPECT_FALSE(loadedLibrary().isInitialized());
        EXPECT_FALSE(readFile("state.bin").empty()) << "the component was not saved";
    });
    EXPECT_EQ(host.finish(), "");
}

// Initialize and Uninitialize in a loop on one thread while others send commands: every reply
// is a complete one of the component or the not-initialised error, and nothing crashes.
TEST(LifecycleFromAnotherThread, RestartsWhileOtherThreadsSendCommands) {
    e2e::HostProcess host([&] {
        threads::startSession();
        std::atomic<bool> stopping{false};
        threads::onThreads(5, [&](int thread) {
            if (thread == 0) {
                for (int i = 0; i < 20; ++i) {
                    loadedLibrary().uninitialize(e2e::configuration("state.bin").c_str());
                    loadedLibrary().initialize(e2e::configuration("state.bin").c_str());
                    loadedLibrary().registerCallback(&threads::threadSafeCallback);
                }
                stopping = true;
                return;
            }
            const std::vector<Command>& commands = allCommands();
            for (size_t i = 0; !stopping; ++i) {
                const Command& command = commands[(static_cast<size_t>(thread) + i) % 4];
                const std::string reply = loadedLibrary().send(command.text);
                const XmlObject parsed(reply);
                if (parsed.name == "error") {
                    // Between Initialize and SetCallback no event can be sent either.
                    const std::string caption = parsed.getAttribute("caption", "");
                    EXPECT_TRUE(caption == "Uninitialized Test Component" ||
                                caption == "Event callback not registered!")
                        << command.text << " answered " << reply;
                } else {
                    expectReply(command, reply.c_str());
                }
            }
        });
        EXPECT_TRUE(loadedLibrary().isInitialized());
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

// A catalog waits in the host's callback while a helper thread's catalog runs to its end: the
// waiting catalog still builds its template unnumbered.
TEST(HelperThreads, CatalogOfAHelperWhileACatalogWaitsInTheCallback) {
    e2e::HostProcess host([&] {
        std::string helperCatalog;
        bool helped = false;
        threads::onEvent = [&](const std::string& event) {
            if (helped || XmlObject(event).getAttribute("caption", "") != "Building Catalog") {
                return;
            }
            helped = true;
            std::thread helper([&] {
                helperCatalog = loadedLibrary().send("<catalog component=\"durizer.so\"/>");
            });
            helper.join();
        };
        threads::startSession();
        const std::string catalog = loadedLibrary().send("<catalog component=\"durizer.so\"/>");
        threads::onEvent = nullptr;
        EXPECT_TRUE(helped);
        expectReply(allCommands()[2], helperCatalog.c_str());
        expectReply(allCommands()[2], catalog.c_str());
        expectReply(allCommands()[1],
                    loadedLibrary().send("<id component=\"durizer.so\"/>").c_str());
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

// The host's callback waits for a helper thread that sends commands of its own (as a host that
// answers a prompt on its user-interface thread may): no deadlock, and both commands complete.
TEST(HelperThreads, CommandsFromAHelperTheCallbackWaitsForComplete) {
    e2e::HostProcess host([&] {
        std::string helperId;
        std::string helperVersion;
        bool helped = false;
        threads::onEvent = [&](const std::string& event) {
            if (helped || XmlObject(event).getAttribute("caption", "") != "Building Catalog") {
                return;
            }
            helped = true;
            std::thread helper([&] {
                helperId = loadedLibrary().send("<id component=\"durizer.so\"/>");
                helperVersion = loadedLibrary().send("<getDiagVersion/>");
            });
            helper.join();
        };
        threads::startSession();
        const std::string catalog = loadedLibrary().send("<catalog component=\"durizer.so\"/>");
        threads::onEvent = nullptr;
        EXPECT_TRUE(helped);
        expectReply(allCommands()[2], catalog.c_str());
        expectReply(allCommands()[1], helperId.c_str());
        EXPECT_EQ(helperVersion, kVersionReply);
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

// The USB check asks to unplug a mouse; the host's callback has a helper thread send a cancel
// request and another command before it answers. The first try fails on the mouse left
// plugged in; the second one does not start, and the run ends canceled.
TEST(HelperThreads, APromptAnsweredWithTheHelpOfAnotherThread) {
    e2e::HostProcess host([&] {
        std::string cancelReply;
        std::string versionReply;
        std::atomic<int> prompts{0};
        threads::onEvent = [&](const std::string& event) {
            if (XmlObject(event).name != "diagPrompt" || prompts++ > 0) {
                return;
            }
            std::thread helper([&] {
                cancelReply = loadedLibrary().send(
                    "<cancelTest device=\"mouse0\" test=\"pointerTest\" "
                    "component=\"durizer.so\"/>");
                versionReply = loadedLibrary().send("<getDiagVersion/>");
            });
            helper.join();
        };
        unsetenv("DISPLAY");
        setenv("KESTRIX_CD", "1", 1);
        setenv("DURIZER_SYSFS_ROOT", e2e::fixturePath("e2e-usb-mouse").c_str(), 1);
        loadedLibrary().initialize(e2e::configuration().c_str());
        loadedLibrary().registerCallback(&threads::threadSafeCallback);
        ASSERT_EQ(
            e2e::deviceNamesOf(XmlObject(loadedLibrary().send("<id component=\"durizer.so\"/>"))),
            (std::vector<std::string>{"mouse0", "mouse1"}));

        const XmlObject run(loadedLibrary().send(
            e2e::runPointerTestCommand("mouse0", {{"checkUSBMouse", "1"}, {"retries", "1"}})));
        threads::onEvent = nullptr;
        EXPECT_EQ(prompts.load(), 1);
        EXPECT_EQ(XmlObject(cancelReply).getAttribute("status", ""), "Success") << cancelReply;
        EXPECT_EQ(versionReply, kVersionReply);
        EXPECT_EQ(run.getAttribute("currentState", ""), "canceled") << run.toText();
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

}  // namespace
