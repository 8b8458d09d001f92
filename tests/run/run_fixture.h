#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "component/component.h"
#include "model/device.h"
#include "model/diagnosis.h"
#include "model/test.h"
#include "xml/xml_object.h"

// A component that only carries devices and the event channel.
class RecordingComponent : public TestComponent {
  public:
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "RecordingComponent"; }
    Persistent* clone() const override { return nullptr; }
    std::string catalog() override { return ""; }
    std::string identify() override { return ""; }
};

class PlainDevice : public Device {
  public:
    PlainDevice(const std::string& deviceName, const std::string& deviceCaption,
                const std::string& deviceDescription)
        : Device(deviceName, false) {
        caption = deviceCaption;
        description = deviceDescription;
    }
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "PlainDevice"; }
    Persistent* clone() const override { return nullptr; }
    void describe(XmlObject&, bool) override {}
};

// A test whose tries are given by the fixture.
class ScriptedTest : public Test {
  public:
    using Try = std::function<bool(ScriptedTest& test, XmlObject& command)>;

    Try body = [](ScriptedTest&, XmlObject&) { return false; };
    bool locking = false;
    int tries = 0;
    std::vector<std::string> currentTryAttributes;  // the command's currentTry at each try

    ScriptedTest(const std::string& testName, Device* testDevice) : Test(testName, testDevice) {}

    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "ScriptedTest"; }
    Persistent* clone() const override { return nullptr; }
    bool locksDevice() const override { return locking; }
    bool run(XmlObject& command) override {
        ++tries;
        currentTryAttributes.push_back(command.getAttribute("currentTry", ""));
        return body(*this, command);
    }
};

// A diagnosis whose findings are given by the fixture.
class ScriptedDiagnosis : public Diagnosis {
  public:
    using Body = std::function<void(ScriptedDiagnosis& diagnosis, XmlObject& result)>;
    Body body;

    ScriptedDiagnosis(const std::string& diagnosisName, Device* examined, Body diagnosisBody)
        : Diagnosis(diagnosisName, examined), body(std::move(diagnosisBody)) {}

    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "ScriptedDiagnosis"; }
    Persistent* clone() const override { return nullptr; }
    void diagnose(XmlObject&, XmlObject& result) override { body(*this, result); }
};

// What the host saw, and how it answers. The callback may be entered from any thread.
struct HostRecord {
    std::mutex mutex;
    std::vector<std::string> events;  // event texts in arrival order
    // Answers an event (parsed); the empty text answers with null.
    std::function<std::string(const XmlObject& event)> respond;
};

HostRecord& host();
char* recordEvent(const char* eventText);

// Sets a fresh RecordingComponent as theComponent with the recording callback.
class RunFixture : public ::testing::Test {
  protected:
    RecordingComponent* component = nullptr;

    void SetUp() override;
    void TearDown() override;

    // Adds a device to the component and a scripted test to it.
    PlainDevice* addDevice(const std::string& deviceName, const std::string& deviceCaption = "",
                           const std::string& deviceDescription = "");
    ScriptedTest* addTest(Device* device, const std::string& testName);

    std::vector<XmlObject> events();
    std::vector<XmlObject> eventsNamed(const std::string& eventName);
    void clearEvents();
};
