/*
 * Gives the tests model objects with fixed, easily checked behaviour: overridden hooks return
 * constant texts, count their calls, or throw when a public switch is set. The fixtures clone
 * through their copy constructors and assign through one shared template that rebuilds the target
 * in place. To be read back from a stream, a class must first be registered under the name its
 * streamableName() returns. The current component and the list of recorded events are
 * process-wide, so a change made by one test stays visible to the next unless it is undone.
 */
#pragma once

// Small concrete devices, tests, parameters and a component for the model and component tests.

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <typeinfo>
#include <vector>

#include "component/component.h"
#include "component/search_device.h"
#include "model/device.h"
#include "model/diagnosis.h"
#include "model/interface.h"
#include "model/parameter.h"
#include "model/test.h"
#include "persist/class_registry.h"
#include "text/mda_error.h"
#include "xml/xml_object.h"

namespace fixtures {

// Assigns by destroying the target and building a copy of the source at the same address.
// Assigning an object to itself, or from an object of another dynamic type, changes nothing; the
// target is returned in either case.
template <class T>
Persistent* assignInPlace(T* self, const Persistent& other) {
    if (&other != self && typeid(other) == typeid(*self)) {
        // Copied before the destructor runs: a source owned by the target would be gone
        // afterwards, and if this copy throws, the target has not been touched yet.
        const T copy(static_cast<const T&>(other));
        self->~T();
        new (self) T(copy);
    }
    return self;
}

}  // namespace fixtures

// A device that marks its element and can be told to fail while describing itself.
class FixtureDevice : public Device {
  public:
    // Makes describe() throw before it adds anything, so the caller's element stays as it was.
    bool failDescribe = false;
    int beginCount = 0;
    int endCount = 0;

    FixtureDevice() = default;
    explicit FixtureDevice(const std::string& deviceName, bool numbered = false)
        : Device(deviceName, numbered) {}
    FixtureDevice(const FixtureDevice& other) = default;

    Persistent* assign(const Persistent& other) override {
        return fixtures::assignInPlace(this, other);
    }
    std::string streamableName() const override { return "FixtureDevice"; }
    Persistent* clone() const override { return new FixtureDevice(*this); }
    void beginAccess() override { ++beginCount; }
    void endAccess() override { ++endCount; }
    void describe(XmlObject& deviceElement, bool catalogOnly) override {
        if (failDescribe) {
            throw MdaError("Describe failed", "probe");
        }
        XmlObject mark;
        mark.name = "described";
        mark.setAttribute("catalogOnly", catalogOnly ? "1" : "0");
        deviceElement.addChild(mark);
    }
};

// A test whose try passes.
class FixtureTest : public Test {
  public:
    int attachedCount = 0;

    FixtureTest() = default;
    FixtureTest(const std::string& testName, Device* testDevice) : Test(testName, testDevice) {}
    FixtureTest(const FixtureTest& other) = default;

    Persistent* assign(const Persistent& other) override {
        return fixtures::assignInPlace(this, other);
    }
    std::string streamableName() const override { return "FixtureTest"; }
    Persistent* clone() const override { return new FixtureTest(*this); }
    void attached() override { ++attachedCount; }
    bool run(XmlObject& /*command*/) override { return true; }
};

// A diagnosis that finds nothing wrong.
class FixtureDiagnosis : public Diagnosis {
  public:
    FixtureDiagnosis() = default;
    FixtureDiagnosis(const std::string& diagnosisName, Device* diagnosisDevice)
        : Diagnosis(diagnosisName, diagnosisDevice) {}
    FixtureDiagnosis(const FixtureDiagnosis& other) = default;

    Persistent* assign(const Persistent& other) override {
        return fixtures::assignInPlace(this, other);
    }
    std::string streamableName() const override { return "FixtureDiagnosis"; }
    Persistent* clone() const override { return new FixtureDiagnosis(*this); }
    void diagnose(XmlObject& /*command*/, XmlObject& result) override {
        result.setAttribute("currentState", "passed");
    }
};

// An integer parameter that keeps the last text it was given.
class FixtureParameter : public Parameter {
  public:
    // Starts as a word rather than empty, so a test can tell a call of setValue() with an empty
    // text from no call at all.
    std::string received = "unset";

    FixtureParameter() = default;
    FixtureParameter(const std::string& parameterName, const std::string& parameterCaption,
                     const std::string& parameterDescription)
        : Parameter(parameterName, parameterCaption, parameterDescription) {}
    FixtureParameter(const FixtureParameter& other) = default;

    Persistent* assign(const Persistent& other) override {
        return fixtures::assignInPlace(this, other);
    }
    std::string streamableName() const override { return "FixtureParameter"; }
    Persistent* clone() const override { return new FixtureParameter(*this); }
    void setValue(const std::string& text) override { received = text; }
    std::string defaultText() const override { return "7"; }
    std::string typeText() const override { return "int"; }
};

// A component with fixed catalog and identification replies; it notes the catalog flag as
// catalog() sees it.
class FixtureComponent : public TestComponent {
  public:
    bool flagSeenByCatalog = false;
    bool failCatalog = false;

    FixtureComponent() = default;
    FixtureComponent(const FixtureComponent& other) = default;

    Persistent* assign(const Persistent& other) override {
        return fixtures::assignInPlace(this, other);
    }
    std::string streamableName() const override { return "FixtureComponent"; }
    Persistent* clone() const override { return new FixtureComponent(*this); }
    std::string catalog() override {
        // Noted before the failure check, so the flag can also be read after catalog() has thrown.
        flagSeenByCatalog = buildingCatalog;
        if (failCatalog) {
            throw MdaError("Catalog failed", "");
        }
        return "<catResult/>\n";
    }
    std::string identify() override { return "<idResult/>\n"; }
};

// Makes a component the process-wide one for the length of a scope.
class ScopedComponent {
  public:
    // Saves the current component before replacing it, and the destructor puts it back, so nested
    // scopes unwind in reverse order. The component is not owned and must outlive the scope.
    explicit ScopedComponent(TestComponent* component) : previous_(theComponent) {
        theComponent = component;
    }
    ~ScopedComponent() { theComponent = previous_; }
    ScopedComponent(const ScopedComponent&) = delete;
    ScopedComponent& operator=(const ScopedComponent&) = delete;

  private:
    TestComponent* previous_;
};

// The events the host received, parsed, in order.
inline std::vector<XmlObject>& recordedEvents() {
    // Shared by recordEvent() and answerEvent(), and nothing here empties it; a test that counts
    // events can clear it through the returned reference.
    static std::vector<XmlObject> events;
    return events;
}

inline char* recordEvent(const char* eventText) {
    recordedEvents().emplace_back(std::string(eventText));
    return nullptr;
}

// Answers every event with a text allocated from the shared heap, as a host does.
inline char* answerEvent(const char* eventText) {
    recordedEvents().emplace_back(std::string(eventText));
    const char answer[] = "<answer value=\"1\"/>";
    // sizeof counts the closing zero, so 20 bytes are copied for 19 characters. No pointer is kept
    // here, so the receiver has to release the block.
    char* copy = static_cast<char*>(std::malloc(sizeof answer));
    std::memcpy(copy, answer, sizeof answer);
    return copy;
}

// The classes the persistence stream tests read back.
inline void registerModelFixtures() {
    // The texts must equal what streamableName() returns, as that name is what a stream stores.
    // FixtureParameter is not registered; its test streams it directly, without a class name.
    registerClass("FixtureComponent", buildPersistent<FixtureComponent>);
    registerClass("FixtureDevice", buildPersistent<FixtureDevice>);
    registerClass("FixtureTest", buildPersistent<FixtureTest>);
    registerClass("FixtureDiagnosis", buildPersistent<FixtureDiagnosis>);
    registerClass("Interface", buildPersistent<Interface>);
    registerClass("SearchDevice", buildPersistent<SearchDevice>);
}
