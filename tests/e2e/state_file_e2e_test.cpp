// The state file through the exports: devices identified in one session come back in the next
// one without an id; a damaged file gives a fresh component and is kept aside.

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

namespace fs = std::filesystem;

std::string configFor(const std::string& stateFile, const std::string& component) {
    return "<configuration persistentFilename=\"" + stateFile + "\" component=\"" + component +
           "\"/>";
}

std::string cancelCommand(const std::string& device) {
    return "<cancelTest device=\"" + device + "\" test=\"pointerTest\" component=\"durizer.so\"/>";
}

// Whether the component has the device: cancelTest answers diagOutput for a known device and a
// testResult with "Device not found" for any other.
bool componentHas(const std::string& device) {
    const XmlObject reply(loadedLibrary().send(cancelCommand(device)));
    if (reply.name == "diagOutput") {
        EXPECT_EQ(reply.getAttribute("type", ""), "cancelTest");
        EXPECT_EQ(reply.getAttribute("status", ""), "Success");
        return true;
    }
    EXPECT_EQ(reply.name, "testResult") << reply.toText();
    EXPECT_EQ(e2e::errorOf(reply).getAttribute("caption", ""), "Device not found")
        << reply.toText();
    return false;
}

// A session that identifies the two mice of the fixture off-line (so each carries its pointer
// test) and saves them at Uninitialize. The bytes of the state file.
std::string saveIdentifiedMice(const std::string& stateFile) {
    const std::string config = configFor(stateFile, "first.so");
    const XmlObject identified =
        e2e::startOfflineSession(e2e::fixturePath("e2e-usb-mouse"), config);
    EXPECT_EQ(e2e::deviceNamesOf(identified), (std::vector<std::string>{"mouse0", "mouse1"}));
    EXPECT_FALSE(fs::exists(stateFile)) << "written before Uninitialize";
    loadedLibrary().uninitialize(config.c_str());
    EXPECT_FALSE(loadedLibrary().isInitialized());
    return readFile(stateFile);
}

// Names in the current directory that start with `prefix`.
std::vector<std::string> namesStartingWith(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& name : e2e::namesIn(".")) {
        if (name.rfind(prefix, 0) == 0) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(StateFileThroughExports, NextSessionRestoresTheDevicesWithTheirTests) {
    e2e::HostProcess host([] {
        const std::string stateFile = (fs::current_path() / "state.bin").string();
        const std::string saved = saveIdentifiedMice(stateFile);
        // One object pointer to the component: tag 3, index 0, the class name.
        ASSERT_GT(saved.size(), 27u);
        EXPECT_EQ(saved.substr(0, 27),
                  std::string("\x03\0\0\0\0\x12\0\0\0", 9) + "MouseTestComponent");

        // No discovery can help the next session, and no window can open.
        setEnvironmentVariable("DURIZER_SYSFS_ROOT",
                               (fs::current_path() / "no-sysfs").string().c_str());
        setEnvironmentVariable("DISPLAY", nullptr);
        const std::string config = configFor(stateFile, "second.so");
        loadedLibrary().initialize(config.c_str());
        ASSERT_TRUE(loadedLibrary().isInitialized());
        loadedLibrary().registerCallback(&e2e::recordHostEvent);
        EXPECT_TRUE(componentHas("mouse0"));
        EXPECT_TRUE(componentHas("mouse1"));
        EXPECT_FALSE(componentHas("mouse2"));

        // The restored test runs on its restored device: caption and description come back.
        e2e::hostEvents.clear();
        const XmlObject reply = e2e::runPointerTestOnce("mouse1", {});
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed") << reply.toText();
        const XmlObject error = e2e::errorOf(reply);
        EXPECT_EQ(error.getAttribute("caption", ""), "Unable to open the pointer test window");
        EXPECT_EQ(error.value.rfind("USB Mouse, ", 0), 0u) << error.value;
        const std::vector<std::string> notes = e2e::hostEventsNamed("diagEvent");
        ASSERT_FALSE(notes.empty());
        const XmlObject started(notes.front());
        EXPECT_EQ(started.getAttribute("caption", ""), "Test Started");
        EXPECT_EQ(started.getAttribute("description", ""),
                  "Logitech USB Optical Mouse - Mouse Pointer Test");
        // The name comes from this session's configuration, not from the file.
        EXPECT_EQ(started.getAttribute("component", ""), "second.so");

        // Saved again and restored again.
        loadedLibrary().uninitialize(config.c_str());
        loadedLibrary().initialize(config.c_str());
        loadedLibrary().registerCallback(&e2e::recordHostEvent);
        EXPECT_TRUE(componentHas("mouse1"));
        loadedLibrary().uninitialize(nullptr);
        EXPECT_TRUE(namesStartingWith("state.bin.").empty()) << "nothing was damaged";
    });
    EXPECT_EQ(host.finish(), "");
}

// faultChecks="1" in the configuration lists the fault checks as the pointer test's
// parameters, in the catalog and in id; the state file is the same without it and with it.
TEST(StateFileThroughExports, ListingTheFaultChecksLeavesItAsItIs) {
    e2e::HostProcess host([] {
        const std::string plain = saveIdentifiedMice((fs::current_path() / "plain.bin").string());
        const std::string listedFile = (fs::current_path() / "listed.bin").string();
        const std::string config = "<configuration persistentFilename=\"" + listedFile +
                                   "\" component=\"first.so\" faultChecks=\"1\"/>";
        const XmlObject identified =
            e2e::startOfflineSession(e2e::fixturePath("e2e-usb-mouse"), config);
        const XmlObject catalog(loadedLibrary().send("<catalog component=\"durizer.so\"/>"));
        for (const XmlObject* reply : {&identified, &catalog}) {
            const XmlObject* test = reply->children[0].childrenNamed("test")[0];
            std::vector<std::string> parameters;
            for (const XmlObject* parameter : test->childrenNamed("parameter")) {
                parameters.push_back(parameter->getAttribute("name", ""));
            }
            EXPECT_EQ(parameters, (std::vector<std::string>{
                                      "retries", "checkUSBMouse", "clickCount", "holdSeconds",
                                      "checkButtons", "wheelSteps", "checkCorners", "stillSeconds",
                                      "checkReportRate", "checkSource", "eventLog"}))
                << reply->toText();
        }
        loadedLibrary().uninitialize(config.c_str());
        EXPECT_EQ(readFile(listedFile), plain);

        // The next Initialize without the attribute lists them no longer.
        loadedLibrary().initialize("<configuration component=\"first.so\"/>");
        loadedLibrary().registerCallback(&e2e::recordHostEvent);
        const XmlObject again(loadedLibrary().send("<catalog component=\"durizer.so\"/>"));
        EXPECT_EQ(again.children[0].childrenNamed("test")[0]->childrenNamed("parameter").size(),
                  2u);
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

struct Damage {
    const char* label;
    std::string (*apply)(const std::string& valid);
};

std::string truncatedToHalf(const std::string& valid) {
    return valid.substr(0, valid.size() / 2);
}

std::string truncatedInTheClassName(const std::string& valid) {
    return valid.substr(0, 12);
}

std::string withoutTheLastByte(const std::string& valid) {
    return valid.substr(0, valid.size() - 1);
}

std::string randomBytes(const std::string& valid) {
    std::mt19937 generator(20240611);
    std::string bytes(valid.size(), '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

class DamagedStateFile : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStateFile, GivesAFreshComponentAndIsKeptAside) {
    const Damage damage = GetParam();
    e2e::HostProcess host([&] {
        const std::string stateFile = (fs::current_path() / "state.bin").string();
        const std::string damaged = damage.apply(saveIdentifiedMice(stateFile));
        writeFile(stateFile, damaged);

        const std::string config = configFor(stateFile, "second.so");
        loadedLibrary().initialize(config.c_str());
        ASSERT_TRUE(loadedLibrary().isInitialized());
        loadedLibrary().registerCallback(&e2e::recordHostEvent);
        EXPECT_FALSE(componentHas("mouse0"));
        // A fresh component works as any other.
        const XmlObject catalog(loadedLibrary().send("<catalog component=\"durizer.so\"/>"));
        EXPECT_EQ(e2e::deviceNamesOf(catalog), std::vector<std::string>{"mouse"});

        std::vector<std::string> kept = namesStartingWith("state.bin.damaged");
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(readFile(kept[0]), damaged);
        EXPECT_FALSE(fs::exists(stateFile)) << "the damaged file stayed under its own name";

        // The next save neither overwrites the kept copy nor is mistaken for damage later.
        loadedLibrary().uninitialize(config.c_str());
        ASSERT_TRUE(fs::exists(stateFile));
        loadedLibrary().initialize(config.c_str());
        ASSERT_TRUE(loadedLibrary().isInitialized());
        EXPECT_EQ(namesStartingWith("state.bin.damaged"), kept);
        EXPECT_EQ(readFile(kept[0]), damaged);
        loadedLibrary().uninitialize(nullptr);

        // Damaged a second time: both damaged copies are kept.
        writeFile(stateFile, damaged);
        loadedLibrary().initialize(config.c_str());
        ASSERT_TRUE(loadedLibrary().isInitialized());
        kept = namesStartingWith("state.bin.damaged");
        ASSERT_EQ(kept.size(), 2u);
        for (const std::string& name : kept) {
            EXPECT_EQ(readFile(name), damaged) << name;
        }
        loadedLibrary().uninitialize(nullptr);
    });
    EXPECT_EQ(host.finish(), "");
}

INSTANTIATE_TEST_SUITE_P(Damages, DamagedStateFile,
                         ::testing::Values(Damage{"TruncatedToHalf", truncatedToHalf},
                                           Damage{"TruncatedInTheClassName",
                                                  truncatedInTheClassName},
                                           Damage{"LastByteMissing", withoutTheLastByte},
                                           Damage{"RandomBytes", randomBytes}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
