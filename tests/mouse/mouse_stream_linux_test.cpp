// Identified devices of a sysfs fixture tree, which only the Linux backends read, in the state
// file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/system.h"
#include "mouse_fixtures.h"
#include "persist/state_file.h"
#include "support/environment_variable.h"

namespace {

// Carries discovered devices through a real file: discovery fills a component, writeStateFile
// stores it, and readStateFile rebuilds it by class name, for which the fixture has registered
// both mouse classes.
TEST_F(MouseStream, StateFileKeepsIdentifiedDevices) {
    setEnvironmentVariable("KESTRIX_CD", nullptr);
    setEnvironmentVariable("VORPEL", nullptr);
    SysfsRoot root("sysfs-laptop");
    // The address of the running test object is part of the name, which makes a clash with another
    // run's file in the shared temporary folder unlikely.
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("durizer-mouse-state-" + std::to_string(reinterpret_cast<uintptr_t>(this))))
            .string();
    {
        // The component lives only in this block, so the devices checked below can come only from
        // the file. theComponent is cleared before the block ends because it would otherwise point
        // to a destroyed object.
        MouseTestComponent component;
        component.componentName = "mouse";
        theComponent = &component;
        component.discoverPointingDevices();
        theComponent = nullptr;
        ASSERT_EQ(component.devices.size(), 2u);
        ASSERT_TRUE(writeStateFile(path, component));
    }
    StateFileResult result = readStateFile(path, "MouseTestComponent");
    // Removed before the status is checked, so a failed load leaves no file behind.
    std::remove(path.c_str());
    ASSERT_EQ(result.status, StateFileStatus::loaded) << result.reason;
    // Only borrowed: result.root still owns the object, so result has to outlive restored.
    auto* restored = dynamic_cast<MouseTestComponent*>(result.root.get());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->componentName, "mouse");
    std::vector<std::string> lines;
    for (const Device* device : restored->devices) {
        const auto* mouse = dynamic_cast<const MouseDevice*>(device);
        ASSERT_NE(mouse, nullptr);
        lines.push_back(mouse->name + "|" + mouse->caption + "|" + mouse->description + "|" +
                        mouse->irq + "|" + mouse->mouseType + "|" + mouse->deviceDriver + "|" +
                        mouse->sampleRate + "|" + mouse->resolution);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "mouse0|SynPS/2 Synaptics TouchPad|PS/2 Mouse|12|SynPS/2 Synaptics "
                         "TouchPad|mouse|80|200",
                         "mouse1|TPPS/2 IBM TrackPoint|PS/2 Mouse|12|TPPS/2 IBM "
                         "TrackPoint|mouse|100|200",
                     }));
}

}  // namespace
