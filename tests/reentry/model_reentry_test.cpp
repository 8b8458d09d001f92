// Commands a host sends from its event callback while another command still works with the
// devices: the running device and test stay alive until the outer command is done with them.
// model_reentry_linux_test.cpp has the case over a sysfs fixture tree.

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
#include "reentry_fixture.h"
#include "reentry_model.h"
#include "text/translator.h"
#include "xml/xml_object.h"

namespace {

using reentry::destroyedCount;
using reentry::reenteringHost;
using reentry::WatchedDevice;
using reentry::WatchedTest;
using ::testing::ElementsAre;

using WatchedReentry = Reentry<reentry::WatchedComponent>;

struct NestedIdCase {
    const char* label;
    const char* command;
    bool (*trigger)(const XmlObject& event);
    const char* replyName;
};

// The moments differ in how far the outer command has got: the caption and the question come from
// inside the try, the notes mark the start and the end of the test, and the last case has a
// diagnosis in use instead of a test.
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

// Each pass discovers dev0 and dev1, notes the serials of dev0 and its test, and lets a nested id
// replace both devices in the middle of a command on dev0. The old pair must survive the nested
// command and be destroyed exactly once by the end of the outer one.
TEST_F(WatchedReentry, IdFromACallbackKeepsTheUsedDeviceUntilTheCommandEnds) {
    for (const NestedIdCase& c : kNestedIdCases) {
        SCOPED_TRACE(c.label);
        ASSERT_THAT(reentry::deviceNamesIn(component->execute("<id/>")),
                    ElementsAre("dev0", "dev1"));
        auto* used = dynamic_cast<WatchedDevice*>(component->findDevice("dev0"));
        ASSERT_NE(used, nullptr);
        // Serials are copied as plain numbers because both objects are destroyed before the last
        // checks, when reading them through the pointers would be invalid.
        const int usedDevice = used->serial;
        const int usedTest = dynamic_cast<WatchedTest*>(used->findTest("check"))->serial;

        bool aliveAfterNested = false;
        // Sampled inside the callback, after the nested reply and before the outer command goes
        // on. Once execute has returned the old device is gone, so a later look could not tell a
        // kept device from one freed too early. The lambda refers to locals of this pass and is
        // therefore set anew in each.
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
        // Compared by serial rather than by address, since a new device may be allocated where a
        // freed one was.
        EXPECT_NE(successor->serial, usedDevice);
        EXPECT_EQ(destroyedCount(successor->serial), 0);
    }
}

// Here the nested command is a catalog, which keeps the devices but describes them again, so each
// gets a new "check". The test replaced on dev0 is running and the one on dev1 is not, which shows
// both ways a replaced test is handled.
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
        // Three things hold at once: the name already leads to the new test, the running one still
        // exists, and the idle one was destroyed immediately, so only a test in use is kept back.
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
    // The try writes this after the nested catalog, so the output of the replaced test still
    // reaches the reply.
    EXPECT_EQ(outputOf(reply), "dev0");

    // The replaced test waits for the device's next replacement, then goes.
    EXPECT_EQ(destroyedCount(runningSerial), 0);
    EXPECT_THAT(device->retiredTests, ElementsAre(running));
    // Disarmed so that the next catalog runs without a nested command.
    reenteringHost().armed = false;
    component->execute("<catalog/>");
    EXPECT_EQ(destroyedCount(runningSerial), 1);
    // The second catalog replaced "check" once more, but that test was not running, so it was not
    // added to the list.
    EXPECT_TRUE(device->retiredTests.empty());
}

using MouseReentry = Reentry<MouseTestComponent>;

// A catalog sent from the callback of a catalog: the template stays unnumbered in both replies,
// since the thread still builds the outer catalog when the inner one ends; afterwards devices
// are numbered again.
TEST_F(MouseReentry, CatalogFromTheCallbackOfACatalog) {
    // The second spelling checks that a command name in capitals gets the same treatment as a
    // catalog, unnumbered template included.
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
        // The number starts at 0 in both passes, so neither the catalogs nor this question use one
        // up.
        EXPECT_EQ(component->deviceNameFor("mouse"), "mouse0");
    }
}

}  // namespace
