// WmiClass over the connection that every build has; wmi_class_linux_test.cpp reads the sysfs
// fixture trees through the Linux one.
#include "mouse/wmi_class.h"

#include <gtest/gtest.h>

#include "platform/pointing_device_class.h"
#include "support/environment_variable.h"

namespace {

TEST(WmiClass, QueryWithoutObjects) {
    for (const char* tree : {"no-such-tree", ""}) {
        SysfsRoot root(tree);
        WmiClass connection(kPointingDeviceNamespace);
        EXPECT_EQ(connection.query(kPointingDeviceQuery), 0u) << tree;
        EXPECT_EQ(connection.next(), 0u) << tree;
    }
}

TEST(WmiClass, ReadsBeforeNextFail) {
    SysfsRoot root("sysfs-ps2");
    WmiClass connection(kPointingDeviceNamespace);
    std::string text = "kept";
    EXPECT_EQ(connection.getText("Name", text), kManagementFailed);
    EXPECT_EQ(connection.next(), 0u);  // no query yet
    ASSERT_EQ(connection.query(kPointingDeviceQuery), 0u);
    EXPECT_EQ(connection.getText("Name", text), kManagementFailed);
    EXPECT_EQ(text, "kept");
}

}  // namespace
