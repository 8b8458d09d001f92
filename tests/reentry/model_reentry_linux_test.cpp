// A command sent from the event callback of a mouse command, with the devices of a sysfs
// fixture tree, which only the Linux backends read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "host/system.h"
#include "model/device.h"
#include "mouse/mouse_test_component.h"
#include "reentry_fixture.h"
#include "reentry_model.h"
#include "support/environment_variable.h"
#include "xml/xml_object.h"

namespace {

using reentry::destroyedCount;
using reentry::reenteringHost;
using reentry::WatchedTest;
using ::testing::ElementsAre;
using MouseReentry = Reentry<MouseTestComponent>;

// An outer command, the event during it that makes the host send a nested id, and the name
// expected of the outer reply. The triggers capture nothing, so they convert to plain function
// pointers.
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
    SysfsRoot tree("sysfs-ps2");
    for (const MouseCase& c : kMouseCases) {
        SCOPED_TRACE(c.label);
        ASSERT_THAT(reentry::deviceNamesIn(component->execute("<id/>")), ElementsAre("mouse0"));
        Device* used = component->findDevice("mouse0");
        // The mouse device keeps no record of its own destruction, so a watched test attached to
        // it stands in: it is destroyed along with the device. Its serial is copied because the
        // object is gone when the count is read.
        auto* test = new WatchedTest("check", used);
        used->addTest(test);
        const int testSerial = test->serial;

        reenteringHost().arm(c.trigger, "<id/>");
        const XmlObject reply(component->execute(c.command));

        ASSERT_TRUE(reenteringHost().fired);
        EXPECT_THAT(reentry::deviceNamesIn(reenteringHost().nestedReply), ElementsAre("mouse0"));
        EXPECT_EQ(reply.name, c.replyName) << reply.toText();
        // Only the runTest case has a state and an output. The try writes device->name after the
        // nested id has returned, so "mouse0" here shows that the replaced device could still be
        // read.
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
        // One device, not two: the nested and the outer discovery must not both leave a mouse0 in
        // the set.
        ASSERT_EQ(component->devices.size(), 1u);
        EXPECT_NE(component->findDevice("mouse0"), used);
    }
}

}  // namespace
