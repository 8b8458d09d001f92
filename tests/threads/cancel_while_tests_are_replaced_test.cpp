// cancelTest from another thread while id describes the devices again: each description
// attaches a fresh test that replaces the device's test of the same name, while the cancel
// request looks that test up without waiting for the id.

#include <atomic>
#include <string>

#include <gtest/gtest.h>

#include "component/component.h"
#include "frame/entry_points.h"
#include "model/device.h"
#include "model/test.h"
#include "threads/thread_host.h"
#include "xml/xml_object.h"

namespace {

constexpr int kDevices = 4;
// Also sets how long the cancel requests go on, as they stop when the last id is done.
constexpr int kIdentifications = 200;

// Only id and cancelTest are sent here, so run and clone need no more than fixed answers.
class IdleTest : public Test {
  public:
    using Test::Test;
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "IdleTest"; }
    Persistent* clone() const override { return nullptr; }
    bool run(XmlObject&) override { return true; }
};

// Every description attaches a fresh test "check".
class RedescribedDevice : public Device {
  public:
    explicit RedescribedDevice(const std::string& deviceName) : Device(deviceName, false) {}
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "RedescribedDevice"; }
    Persistent* clone() const override { return nullptr; }
    void describe(XmlObject& deviceElement, bool) override {
        // Runs within identify on the id thread: this is the moment at which the other thread's
        // lookup may meet a test being replaced.
        addTestDescribed(new IdleTest("check", this), deviceElement);
    }
};

// id describes the devices it has, as a component that keeps them between identifications.
class RedescribingComponent : public TestComponent {
  public:
    Persistent* assign(const Persistent&) override { return this; }
    std::string streamableName() const override { return "RedescribingComponent"; }
    Persistent* clone() const override { return nullptr; }
    std::string catalog() override { return ""; }
    std::string identify() override {
        XmlObject result;
        result.name = "idResult";
        // The same device objects are described each time. Only their tests change, so a cancel
        // request can count on finding its device.
        describeDevices(result, devices);
        return result.toText();
    }
};

std::string send(const char* command) {
    // The reply is copied before the call below releases the buffer it came in. Both calls are
    // made on the same thread, so each thread frees its own reply.
    const std::string reply = ExecuteXMLCommand(command);
    FreeLastExecuteXMLCommandResult();
    return reply;
}

TEST(CancelFromAnotherThread, LooksTheTestUpWhileIdReplacesIt) {
    RedescribingComponent component;
    component.componentName = "redescribing";
    component.eventCallback = &threads::threadSafeCallback;
    for (int i = 0; i < kDevices; ++i) {
        auto* device = new RedescribedDevice("dev" + std::to_string(i));
        // A cancel request may come before the first id, so each device needs its test from the
        // start.
        device->addTest(new IdleTest("check", device));
        component.devices.insert(device);
    }
    // The component lives on this function's stack. The global pointer is set before the threads
    // start and cleared after they are done, before the component goes away.
    theComponent = &component;

    std::atomic<bool> identified{false};
    threads::onThreads(2, [&](int thread) {
        if (thread == 0) {
            for (int i = 0; i < kIdentifications; ++i) {
                const XmlObject reply(send("<id/>"));
                // EXPECT and not ASSERT: a return from here would skip setting the flag, and the
                // other thread would loop forever.
                EXPECT_EQ(reply.childrenNamed("device").size(), size_t{kDevices}) << reply.toText();
            }
            identified = true;
            return;
        }
        // The remainder walks through dev0 to dev3 again and again, so the requests reach each
        // device at changing moments of an id.
        for (int i = 0; !identified; ++i) {
            const std::string command =
                "<cancelTest device=\"dev" + std::to_string(i % kDevices) + "\" test=\"check\"/>";
            const XmlObject reply(send(command.c_str()));
            EXPECT_EQ(reply.name, "diagOutput") << reply.toText();
        }
    });
    theComponent = nullptr;
    for (Device* device : component.devices) {
        // With one test from the setup and one from each of the 200 ids, a replacement that only
        // added would leave 201.
        ASSERT_EQ(device->tests.size(), 1u);
        EXPECT_EQ(device->tests[0]->name, "check");
    }
}

}  // namespace
