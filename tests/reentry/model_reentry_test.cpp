// Commands a host sends from its event callback while another command still works with the
// devices: the running device and test stay alive until the outer command is done with them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "component/component.h"
#include "host/system.h"
#include "model/device.h"
#include "model/test.h"
#include "mouse/mouse_test_component.h"
#include "reentry_model.h"
#include "text/translator.h"
#include "xml/xml_object.h"

namespace {

using reentry::destroyedCount;
using reentry::reenteringHost;
using reentry::WatchedDevice;
using reentry::WatchedTest;
using ::testing::ElementsAre;

bool isUpdateWithCaption(const XmlObject& event, const char* operation) {
    return event.name == "diagUpdate" && event.getAttribute("OperationCaption", "") == operation;
}

bool isNote(const XmlObject& event, const char* caption) {
    return event.name == "diagEvent" && event.getAttribute("caption", "") == caption;
}

std::string outputOf(const XmlObject& reply) {
    const auto outputs = reply.childrenNamed("output");
    return outputs.size() == 1 ? outputs[0]->value : "(no single output)";
}

// The try of every watched test: a progress caption and a question to the user, both events.
void progressAndPrompt(WatchedTest& test) {
    test.setOperationCaption("probing");
    test.promptButtons("Ready?", "OK");
    // Still usable after whatever the host did meanwhile.
    test.output << test.device->name;
}

template <class Component>
class Reentry : public ::testing::Test {
  protected:
    Component* component = nullptr;

    void SetUp() override {
        resetTranslatorForTesting();
        reenteringHost() = reentry::ReenteringHost();
        WatchedTest::tryBody = progressAndPrompt;
        component = new Component;
        component->componentName = "reentry";
        component->eventCallback = reentry::reenteringCallback;
        theComponent = component;
    }
    void TearDown() override {
        theComponent = nullptr;
        delete component;
        WatchedTest::tryBody = nullptr;
        reenteringHost() = reentry::ReenteringHost();
    }
};

using WatchedReentry = Reentry<reentry::WatchedComponent>;

struct NestedIdCase {
    const char* label;
    const char* command;
    bool (*trigger)(const XmlObject& event);
    const char* replyName;
};

const NestedIdCase kNestedIdCases[] = {
    {"progress of the running test", "<runTest device=\"dev0\" test=\"check\" retries=\"0\"/>",
     [](const XmlObject& e) { return isUpdateWithCaption(e, "probing"); }, "testResult"},
    {"question of the running test", "<runTest device=\"dev0\" test=\"check\" retries=\"0\"/>",
     [](const XmlObject& e) { return e.name == "diagPrompt"; }, "testResult"},
    {"test started", "<runTest device=\"dev0\" test=\"check\" retries=\"0\"/>",
     [](const XmlObject& e) { return isNote(e, "Test Started"); }, "testResult"},
    {"test ended", "<runTest device=\"dev0\" test=\"check\" retries=\"0\"/>",
     [](const XmlObject& e) { return isNote(e, "Test passed"); }, "testResult"},
    {"diagnosis started", "<runDiagnosis device=\"dev0\"/>",
     [](const XmlObject& e) { return isNote(e, "Diagnosis Started"); }, "diagnosisResult"},
};

TEST_F(WatchedReentry, IdFromACallbackKeepsTheUsedDeviceUntilTheCommandEnds) {
    for (const NestedIdCase& c : kNestedIdCases) {
        SCOPED_TRACE(c.label);
        ASSERT_THAT(reentry::deviceNamesIn(component->execute("<id/>")),
                    ElementsAre("dev0", "dev1"));
        auto* used = dynamic_cast<WatchedDevice*>(component->findDevice("dev0"));
        ASSERT_NE(used, nullptr);
        const int usedDevice = used->serial;
        const int usedTest = dynamic_cast<WatchedTest*>(used->findTest("check"))->serial;

        bool aliveAfterNested = false;
        reenteringHost().afterNested = [&] {
            aliveAfterNested = destroyedCount(usedDevice) == 0 && destroyedCount(usedTest) == 0;
        };
        reenteringHost().arm(c.trigger, "<id/>");
        const XmlObject reply(component->execute(c.command));

        ASSERT_TRUE(reenteringHost().fired);
        EXPECT_TRUE(aliveAfterNested);
        // The nested id found fresh devices under the same names.
        EXPECT_THAT(reentry::deviceNamesIn(reenteringHost().nestedReply),
                    ElementsAre("dev0", "dev1"));
        EXPECT_EQ(reply.name, c.replyName) << reply.toText();
        EXPECT_EQ(reply.getAttribute("device", ""), "dev0");
        EXPECT_EQ(reply.getAttribute("currentState", ""), "passed") << reply.toText();
        // Gone once, when the outer command was done with it; its successor is in the set.
        EXPECT_EQ(destroyedCount(usedDevice), 1);
        EXPECT_EQ(destroyedCount(usedTest), 1);
        EXPECT_TRUE(component->retiredDevices.empty());
        auto* successor = dynamic_cast<WatchedDevice*>(component->findDevice("dev0"));
        ASSERT_NE(successor, nullptr);
        EXPECT_NE(successor->serial, usedDevice);
        EXPECT_EQ(destroyedCount(successor->serial), 0);
    }
}

TEST_F(WatchedReentry, DescribingAgainFromACallbackKeepsTheRunningTestUntilItsRunEnds) {
    component->execute("<id/>");
    Device* device = component->findDevice("dev0");
    ASSERT_NE(device, nullptr);
    auto* running = dynamic_cast<WatchedTest*>(device->findTest("check"));
    auto* idle = dynamic_cast<WatchedTest*>(component->findDevice("dev1")->findTest("check"));
    ASSERT_NE(running, nullptr);
    ASSERT_NE(idle, nullptr);
    const int runningSerial = running->serial;
    const int idleSerial = idle->serial;

    bool replacedWhileRunning = false;
    reenteringHost().afterNested = [&] {
        replacedWhileRunning = device->findTest("check") != running &&
                               destroyedCount(runningSerial) == 0 &&
                               destroyedCount(idleSerial) == 1;
    };
    reenteringHost().arm([](const XmlObject& e) { return isUpdateWithCaption(e, "probing"); },
                         "<catalog/>");
    const XmlObject reply(
        component->execute("<runTest device=\"dev0\" test=\"check\" retries=\"0\"/>"));

    ASSERT_TRUE(reenteringHost().fired);
    EXPECT_THAT(reentry::deviceNamesIn(reenteringHost().nestedReply), ElementsAre("dev0", "dev1"));
    EXPECT_TRUE(replacedWhileRunning);
    EXPECT_EQ(reply.name, "testResult");
    EXPECT_EQ(reply.getAttribute("currentState", ""), "passed") << reply.toText();
    EXPECT_EQ(outputOf(reply), "dev0");

    // The replaced test waits for the device's next replacement, then goes.
    EXPECT_EQ(destroyedCount(runningSerial), 0);
    EXPECT_THAT(device->retiredTests, ElementsAre(running));
    reenteringHost().armed = false;
    component->execute("<catalog/>");
    EXPECT_EQ(destroyedCount(runningSerial), 1);
    EXPECT_TRUE(device->retiredTests.empty());
}

// Points the pointing-device discovery at a fixture tree while it lives.
class FixtureInputTree {
  public:
    explicit FixtureInputTree(const char* tree) {
        const std::string path = std::string(DURIZER_FIXTURES_DIR) + "/" + tree;
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", path.c_str());
    }
    ~FixtureInputTree() { setEnvironmentVariable("DURIZER_SYSFS_ROOT", nullptr); }
    FixtureInputTree(const FixtureInputTree&) = delete;
    FixtureInputTree& operator=(const FixtureInputTree&) = delete;
};

using MouseReentry = Reentry<MouseTestComponent>;

struct MouseCase {
    const char* label;
    const char* command;
    bool (*trigger)(const XmlObject& event);
    const char* replyName;
};

const MouseCase kMouseCases[] = {
    {"progress of a test on mouse0", "<runTest device=\"mouse0\" test=\"check\" retries=\"0\"/>",
     [](const XmlObject& e) { return isUpdateWithCaption(e, "probing"); }, "testResult"},
    {"a device discovered by id", "<id/>",
     [](const XmlObject& e) { return isNote(e, "Device Discovered"); }, "idResult"},
};

TEST_F(MouseReentry, IdFromACallbackOfAMouseCommand) {
    FixtureInputTree tree("sysfs-ps2");
    for (const MouseCase& c : kMouseCases) {
        SCOPED_TRACE(c.label);
        ASSERT_THAT(reentry::deviceNamesIn(component->execute("<id/>")), ElementsAre("mouse0"));
        Device* used = component->findDevice("mouse0");
        auto* test = new WatchedTest("check", used);
        used->addTest(test);
        const int testSerial = test->serial;

        reenteringHost().arm(c.trigger, "<id/>");
        const XmlObject reply(component->execute(c.command));

        ASSERT_TRUE(reenteringHost().fired);
        EXPECT_THAT(reentry::deviceNamesIn(reenteringHost().nestedReply), ElementsAre("mouse0"));
        EXPECT_EQ(reply.name, c.replyName) << reply.toText();
        if (reply.name == "testResult") {
            EXPECT_EQ(reply.getAttribute("device", ""), "mouse0");
            EXPECT_EQ(reply.getAttribute("currentState", ""), "passed") << reply.toText();
            EXPECT_EQ(outputOf(reply), "mouse0");
        } else {
            EXPECT_THAT(reentry::deviceNamesIn(reply.toText()), ElementsAre("mouse0"));
        }
        // The old mouse0 went with its test when the outer command ended.
        EXPECT_EQ(destroyedCount(testSerial), 1);
        EXPECT_TRUE(component->retiredDevices.empty());
        ASSERT_EQ(component->devices.size(), 1u);
        EXPECT_NE(component->findDevice("mouse0"), used);
    }
}

// A catalog sent from the callback of a catalog: the template stays unnumbered in both replies,
// since the thread still builds the outer catalog when the inner one ends; afterwards devices
// are numbered again.
TEST_F(MouseReentry, CatalogFromTheCallbackOfACatalog) {
    for (const char* outer : {"<catalog/>", "<CATALOG/>"}) {
        SCOPED_TRACE(outer);
        reenteringHost().arm([](const XmlObject& e) { return isNote(e, "Building Catalog"); },
                             "<catalog/>");
        const std::string reply = component->execute(outer);
        ASSERT_TRUE(reenteringHost().fired);
        EXPECT_THAT(reentry::deviceNamesIn(reenteringHost().nestedReply), ElementsAre("mouse"));
        EXPECT_THAT(reentry::deviceNamesIn(reply), ElementsAre("mouse"));
        EXPECT_FALSE(component->buildingCatalog);
        EXPECT_FALSE(component->catalogBuiltByThisThread());
        EXPECT_EQ(component->deviceNameFor("mouse"), "mouse0");
    }
}

}  // namespace
