// The classes a state file may name, as the library registers them when it loads.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "frame/class_registrations.h"
#include "persist/class_registry.h"
#include "persist/persistent.h"

namespace {

TEST(ClassRegistrations, EveryRegisteredBuilderMakesAnObjectOfItsName) {
    registerLibraryClasses();
    registerLibraryClasses();  // a second time changes nothing
    for (const char* name : {"MouseTestComponent", "MouseDevice", "PointerTest", "SearchDevice",
                             "Interface", "ParameterList", "XmlAttribute", "XmlObject"}) {
        SCOPED_TRACE(name);
        const Builder builder = findBuilder(name);
        ASSERT_NE(builder, nullptr);
        const std::unique_ptr<Persistent> object(builder());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->streamableName(), name);
    }
    for (const char* name : {"TestComponent", "Device", "Test", "Diagnosis", "Parameter",
                             "StreamProxy", "mousedevice"}) {
        EXPECT_EQ(findBuilder(name), nullptr) << name;
    }
}

}  // namespace
