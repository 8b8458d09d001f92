#pragma once

// The mouse component as the library runs it, for the tests of tests/mouse: the portable ones
// and those over the sysfs fixture trees (*_linux_test.cpp).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "component/component.h"
#include "host/system.h"
#include "mouse/mouse_device.h"
#include "mouse/mouse_test_component.h"
#include "persist/class_registry.h"
#include "support/environment_variable.h"
#include "xml/xml_object.h"

// Events the component sent, and what it wrote to the debug log.
inline std::vector<std::string> events;

inline std::string debugText;

inline void recordDebugOutput(const char* message) {
    debugText += message;
}

inline char* recordEvent(const char* eventText) {
    events.emplace_back(eventText);
    return nullptr;
}

// The component as the library runs it: the one component, with a recording event callback,
// in an online environment unless a test says otherwise.
class MouseComponent : public ::testing::Test {
  protected:
    MouseTestComponent component;
    EnvironmentVariable diagsCd{"KESTRIX_CD", nullptr};
    EnvironmentVariable vorpel{"VORPEL", nullptr};

    void SetUp() override {
        events.clear();
        component.eventCallback = &recordEvent;
        theComponent = &component;
    }
    void TearDown() override { theComponent = nullptr; }
};

inline std::string attributeNames(const XmlObject& element) {
    std::string names;
    for (const XmlAttribute& attribute : element.attributes) {
        names += (names.empty() ? "" : " ") + attribute.name;
    }
    return names;
}

// One line per device element: name|caption|description|key=value,...|number of tests.
inline std::vector<std::string> deviceLines(const std::string& reply, const char* resultName) {
    const XmlObject result(reply);
    EXPECT_EQ(result.name, resultName);
    std::vector<std::string> lines;
    for (const XmlObject& device : result.children) {
        EXPECT_EQ(device.name, "device");
        EXPECT_EQ(device.getAttribute("class", ""), "mouseDevice");
        EXPECT_EQ(device.getAttribute("category", ""), "Input Devices|Mouse");
        EXPECT_EQ(device.getAttribute("diagnosable", ""), "0");
        std::string properties;
        int tests = 0;
        for (const XmlObject& child : device.children) {
            if (child.name == "property") {
                properties += (properties.empty() ? "" : ",") + child.getAttribute("name", "") +
                              "=" + child.getAttribute("value", "");
            } else if (child.name == "test") {
                EXPECT_EQ(child.getAttribute("name", ""), "pointerTest");
                ++tests;
            } else {
                ADD_FAILURE() << "unexpected child " << child.toText();
            }
        }
        lines.push_back(device.getAttribute("name", "") + "|" + device.getAttribute("caption", "") +
                        "|" + device.getAttribute("description", "") + "|" + properties + "|" +
                        std::to_string(tests));
    }
    return lines;
}

inline void registerMouseClasses() {
    registerClass("MouseTestComponent", &buildPersistent<MouseTestComponent>);
    registerClass("MouseDevice", &buildPersistent<MouseDevice>);
}

// Streams of the mouse classes, which the class registry knows.
class MouseStream : public ::testing::Test {
  protected:
    void SetUp() override {
        theComponent = nullptr;
        registerMouseClasses();
    }
};
