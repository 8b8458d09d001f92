#pragma once

// A component whose devices, tests and diagnoses record when they are destroyed, and a host
// callback that sends one command of its own back into the component when a chosen event
// arrives.

#include <functional>
#include <string>
#include <vector>

#include "component/component.h"
#include "model/device.h"
#include "model/diagnosis.h"
#include "model/test.h"
#include "xml/xml_object.h"

namespace reentry {

// Serial numbers of the watched objects destroyed so far, in order.
std::vector<int>& destroyedSerials();
int destroyedCount(int serial);
int nextSerial();

// A test that passes; its try runs `tryBody` first (when set).
class WatchedTest : public Test {
  public:
    const int serial = nextSerial();
    static std::function<void(WatchedTest& test)> tryBody;

    WatchedTest(const std::string& testName, Device* testDevice) : Test(testName, testDevice) {
        interactive = true;  // asks the user
    }
    ~WatchedTest() override { destroyedSerials().push_back(serial); }

    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "WatchedTest"; }
    Persistent* clone() const override { return nullptr; }
    bool run(XmlObject&) override {
        if (tryBody) {
            tryBody(*this);
        }
        return true;
    }
};

class WatchedDiagnosis : public Diagnosis {
  public:
    WatchedDiagnosis(const std::string& diagnosisName, Device* examined)
        : Diagnosis(diagnosisName, examined) {}
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "WatchedDiagnosis"; }
    Persistent* clone() const override { return nullptr; }
    void diagnose(XmlObject&, XmlObject& result) override {
        result.setAttribute("currentState", "passed");
    }
};

// Numbered like a discovered device; each description attaches a fresh test "check",
// replacing the one attached before.
class WatchedDevice : public Device {
  public:
    const int serial = nextSerial();

    explicit WatchedDevice(const std::string& stem) : Device(stem, true) {
        addDiagnosis(new WatchedDiagnosis("look", this));
    }
    ~WatchedDevice() override { destroyedSerials().push_back(serial); }

    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "WatchedDevice"; }
    Persistent* clone() const override { return nullptr; }
    void describe(XmlObject& deviceElement, bool) override {
        addTestDescribed(new WatchedTest("check", this), deviceElement);
    }
};

// id discovers two fresh devices "dev"; catalog describes the devices it has again.
class WatchedComponent : public TestComponent {
  public:
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "WatchedComponent"; }
    Persistent* clone() const override { return nullptr; }
    std::string catalog() override;
    std::string identify() override;
};

// The host: records every event, answers prompts with the first option, and the first event
// for which `trigger` holds (while armed) sends `nestedCommand` to theComponent. `afterNested`
// runs right after the nested reply came back.
struct ReenteringHost {
    std::vector<std::string> events;
    std::function<bool(const XmlObject& event)> trigger;
    std::string nestedCommand;
    std::string nestedReply;
    bool armed = false;
    bool fired = false;
    std::function<void()> afterNested;

    void arm(std::function<bool(const XmlObject&)> when, const std::string& command);
};

ReenteringHost& reenteringHost();
char* reenteringCallback(const char* eventText);

// The names of the device elements of a reply.
std::vector<std::string> deviceNamesIn(const std::string& replyText);

}  // namespace reentry
