#pragma once

// The component of a reentry test, with the host's reentering callback, and what the tests read
// from its events and replies.

#include <gtest/gtest.h>

#include <string>

#include "component/component.h"
#include "reentry_model.h"
#include "text/translator.h"
#include "xml/xml_object.h"

inline bool isUpdateWithCaption(const XmlObject& event, const char* operation) {
    return event.name == "diagUpdate" && event.getAttribute("OperationCaption", "") == operation;
}

inline bool isNote(const XmlObject& event, const char* caption) {
    return event.name == "diagEvent" && event.getAttribute("caption", "") == caption;
}

inline std::string outputOf(const XmlObject& reply) {
    const auto outputs = reply.childrenNamed("output");
    return outputs.size() == 1 ? outputs[0]->value : "(no single output)";
}

// The try of every watched test: a progress caption and a question to the user, both events.
inline void progressAndPrompt(reentry::WatchedTest& test) {
    test.setOperationCaption("probing");
    test.promptButtons("Ready?", "OK");
    // Still usable after whatever the host did meanwhile.
    test.output << test.device->name;
}

// The component of type Component as the one component, driven through the reentering host.
template <class Component>
class Reentry : public ::testing::Test {
  protected:
    Component* component = nullptr;

    void SetUp() override {
        resetTranslatorForTesting();
        reentry::reenteringHost() = reentry::ReenteringHost();
        reentry::WatchedTest::tryBody = progressAndPrompt;
        component = new Component;
        component->componentName = "reentry";
        component->eventCallback = reentry::reenteringCallback;
        theComponent = component;
    }
    void TearDown() override {
        theComponent = nullptr;
        delete component;
        reentry::WatchedTest::tryBody = nullptr;
        reentry::reenteringHost() = reentry::ReenteringHost();
    }
};
