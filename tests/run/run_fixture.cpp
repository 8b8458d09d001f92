/*
 * Plays the host for the run tests: recordEvent, installed as the component's event callback,
 * stores each event text in one shared record and lets the current responder make the reply. The
 * helpers read that record back under the same mutex, parsed and in arrival order. SetUp empties
 * it and publishes a new component; TearDown withdraws both component and responder.
 */
#include "run_fixture.h"

#include <cstdlib>
#include <cstring>

#include "text/translator.h"

HostRecord& host() {
    static HostRecord record;
    return record;
}

char* recordEvent(const char* eventText) {
    // Copied under the lock but called outside it, because a responder may execute a command or
    // wait for another thread, and an event sent meanwhile would lock the same non-recursive
    // mutex.
    std::function<std::string(const XmlObject&)> respond;
    {
        std::lock_guard<std::mutex> lock(host().mutex);
        host().events.emplace_back(eventText);
        respond = host().respond;
    }
    if (!respond) {
        return nullptr;
    }
    std::string answer = respond(XmlObject(std::string(eventText)));
    if (answer.empty()) {
        return nullptr;
    }
    // The reply outlives this call, so it is a malloc'd copy that includes the terminating zero.
    char* reply = static_cast<char*>(std::malloc(answer.size() + 1));
    std::memcpy(reply, answer.c_str(), answer.size() + 1);
    return reply;
}

void RunFixture::SetUp() {
    resetTranslatorForTesting();
    clearEvents();
    {
        std::lock_guard<std::mutex> lock(host().mutex);
        host().respond = nullptr;
    }
    component = new RecordingComponent;
    component->componentName = "testComponent";
    component->eventCallback = recordEvent;
    theComponent = component;
}

void RunFixture::TearDown() {
    // Cleared before the delete so that the global does not point at a destroyed component.
    theComponent = nullptr;
    delete component;
    component = nullptr;
    std::lock_guard<std::mutex> lock(host().mutex);
    host().respond = nullptr;
}

PlainDevice* RunFixture::addDevice(const std::string& deviceName, const std::string& deviceCaption,
                                   const std::string& deviceDescription) {
    auto* device = new PlainDevice(deviceName, deviceCaption, deviceDescription);
    component->devices.insert(device);
    return device;
}

ScriptedTest* RunFixture::addTest(Device* device, const std::string& testName) {
    auto* test = new ScriptedTest(testName, device);
    device->addTest(test);
    return test;
}

std::vector<XmlObject> RunFixture::events() {
    std::lock_guard<std::mutex> lock(host().mutex);
    std::vector<XmlObject> parsed;
    for (const std::string& text : host().events) {
        parsed.emplace_back(text);
    }
    return parsed;
}

std::vector<XmlObject> RunFixture::eventsNamed(const std::string& eventName) {
    std::vector<XmlObject> named;
    for (XmlObject& event : events()) {
        if (event.name == eventName) {
            named.push_back(event);
        }
    }
    return named;
}

void RunFixture::clearEvents() {
    std::lock_guard<std::mutex> lock(host().mutex);
    host().events.clear();
}
