// Initialize and Uninitialize called by the host from its event callback, while the library is
// still executing a command: refused, and the command goes on to its reply. Driven through the
// exports of libdurizer.so in a forked child per case (the library keeps process-wide state).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "host/system.h"
#include "support/child_process.h"
#include "support/loaded_library.h"
#include "xml/xml_object.h"

namespace {

// The component name given here must still stand in the last event, which shows that an Initialize
// with other.so changed nothing.
constexpr const char* kConfig = "<configuration component=\"durizer.so\"/>";

struct MisuseCase {
    const char* label;
    const char* command;
    const char* triggerCaption;  // of the diagEvent that the host answers with the misuse
    std::function<void()> misuse;
    const char* replyName;
};

// What the callback saw.
std::vector<std::string> seenEvents;
// The callback is a plain function without a context argument, so the running case and its
// findings are kept in globals. Each child works on its own copy of them.
const MisuseCase* current = nullptr;
bool misused = false;
bool initializedAfterMisuse = false;

char* misusingCallback(const char* eventText) {
    seenEvents.emplace_back(eventText);
    const XmlObject event{std::string(eventText)};
    if (!misused && event.name == "diagEvent" &&
        event.getAttribute("caption", "") == current->triggerCaption) {
        misused = true;
        current->misuse();
        initializedAfterMisuse = loadedLibrary().isInitialized();
    }
    return nullptr;
}

const std::vector<MisuseCase>& misuseCases() {
    static const std::vector<MisuseCase> cases = {
        {"Uninitialize while the catalog is built", "<catalog component=\"durizer.so\"/>",
         "Building Catalog", [] { loadedLibrary().uninitialize(nullptr); }, "catResult"},
        {"Uninitialize with a state file while a device is described",
         "<id component=\"durizer.so\"/>", "Device Discovered",
         [] {
             loadedLibrary().uninitialize(
                 "<configuration persistentFilename=\"state.bin\" component=\"durizer.so\"/>");
         },
         "idResult"},
        {"Initialize while the catalog is built", "<catalog component=\"durizer.so\"/>",
         "Building Catalog",
         [] { loadedLibrary().initialize("<configuration component=\"other.so\"/>"); },
         "catResult"},
        {"Uninitialize from the error event of an unreadable command", "<catalog", "Error",
         [] { loadedLibrary().uninitialize(nullptr); }, "error"},
    };
    return cases;
}

TEST(ExportReentry, InitializeAndUninitializeFromACallbackAreRefused) {
    for (const MisuseCase& c : misuseCases()) {
        SCOPED_TRACE(c.label);
        runInFreshProcess(
            [&] {
                const std::string fixtures = DURIZER_FIXTURES_DIR;
                setEnvironmentVariable("DURIZER_SYSFS_ROOT", (fixtures + "/sysfs-ps2").c_str());
                LoadedLibrary& library = loadedLibrary();
                library.initialize(kConfig);
                ASSERT_TRUE(library.isInitialized());
                library.setCallback(misusingCallback);
                library.freeLastCallbackResult();
                current = &c;

                const XmlObject reply(library.send(c.command));

                ASSERT_TRUE(misused);
                EXPECT_TRUE(initializedAfterMisuse);
                EXPECT_EQ(reply.name, c.replyName) << reply.toText();
                // The same component went on: still its name and its callback.
                const XmlObject last(seenEvents.back());
                EXPECT_EQ(last.getAttribute("component", ""), "durizer.so") << last.toText();
                EXPECT_FALSE(std::filesystem::exists("state.bin"));
                EXPECT_EQ(XmlObject(library.send("<getDiagVersion/>")).name, "diagVersion");
                // Outside a command both work as usual.
                library.uninitialize(nullptr);
                EXPECT_FALSE(library.isInitialized());
            },
            "durizer-reentry-");
    }
}

}  // namespace
