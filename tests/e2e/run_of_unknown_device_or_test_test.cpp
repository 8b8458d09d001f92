// runTest through the exports for a device the component does not have, and for a test its
// device does not offer (online, an identified mouse carries no pointer test).

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

// Each case starts a host process that sets the environment, initializes the library, identifies
// the fixture's one mouse and sends a single runTest that has to fail. The caption tells which
// lookup failed, device or test, and the detail repeats the name that was not found. For mouse9
// with pointerTest the device is reported, not the test.
struct MissingCase {
    const char* label;
    bool offline;
    const char* device;
    const char* test;
    const char* caption;
    const char* detail;
};

// Names the case in test listings.
void PrintTo(const MissingCase& c, std::ostream* out) {
    *out << c.label;
}

class RunOfMissingTarget : public ::testing::TestWithParam<MissingCase> {};

TEST_P(RunOfMissingTarget, FailsWithANamedErrorAndNoEvents) {
    const MissingCase c = GetParam();
    e2e::HostProcess host([&] {
        // The mode is put in the environment before initialize, and both branches write it, so a
        // value inherited from the calling shell cannot decide the case.
        if (c.offline) {
            setEnvironmentVariable("KESTRIX_CD", "1");
        } else {
            setEnvironmentVariable("KESTRIX_CD", nullptr);
        }
        setEnvironmentVariable("VORPEL", nullptr);
        LoadedLibrary& library = loadedLibrary();
        library.initialize(e2e::configuration().c_str());
        ASSERT_TRUE(library.isInitialized());
        library.registerCallback(&e2e::recordHostEvent);
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2").c_str());
        const XmlObject identified(library.send("<id component=\"durizer.so\"/>"));
        // The exact list shows that mouse9 is absent and mouse0 present, so a failure on mouse0
        // can only concern the test.
        ASSERT_EQ(e2e::deviceNamesOf(identified), std::vector<std::string>{"mouse0"});

        // Drops what initialize and the id command reported, so the event checks below see this
        // run alone.
        e2e::hostEvents.clear();
        XmlObject command;
        command.name = "runTest";
        command.setAttribute("device", c.device);
        command.setAttribute("test", c.test);
        command.setAttribute("component", e2e::kComponent);
        const XmlObject reply(library.send(command.toText()));
        EXPECT_EQ(reply.name, "testResult") << reply.toText();
        // The reply carries the names as they were asked for, even when no such device or test
        // exists.
        EXPECT_EQ(reply.getAttribute("device", ""), c.device);
        EXPECT_EQ(reply.getAttribute("test", ""), c.test);
        EXPECT_EQ(reply.getAttribute("component", ""), e2e::kComponent);
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
        const XmlObject error = e2e::errorOf(reply);
        EXPECT_EQ(error.getAttribute("caption", ""), c.caption) << reply.toText();
        EXPECT_EQ(error.value, c.detail);
        // Nothing was started, so nothing was announced.
        EXPECT_TRUE(e2e::hostEventsNamed("diagUpdate").empty());
        // Other diagEvent notes are allowed; only the opening one would mean that a test had
        // begun.
        for (const std::string& note : e2e::hostEventsNamed("diagEvent")) {
            EXPECT_NE(XmlObject(note).getAttribute("caption", ""), "Test Started") << note;
        }
        library.uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

// PointerTestOnline asks for mouse0 and pointerTest, a pair that exists offline, so only the mode
// makes it fail.
INSTANTIATE_TEST_SUITE_P(Cases, RunOfMissingTarget,
                         ::testing::Values(MissingCase{"UnknownDevice", true, "mouse9",
                                                       "pointerTest", "Device not found", "mouse9"},
                                           MissingCase{"UnknownTest", true, "mouse0", "otherTest",
                                                       "Test not found", "otherTest"},
                                           MissingCase{"PointerTestOnline", false, "mouse0",
                                                       "pointerTest", "Test not found",
                                                       "pointerTest"}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
