/*
 * Implements the recording devices and the host that calls back into the component. An event
 * passes through reenteringCallback, which stores it, tests it against the armed trigger and on
 * the first match executes the nested command on theComponent, all before the outer command
 * continues. Destroyed objects leave their serial in one list for the whole process, which the
 * tests count. theComponent must be set before an armed event arrives.
 */
#include "reentry_model.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace reentry {

std::function<void(WatchedTest& test)> WatchedTest::tryBody;

std::vector<int>& destroyedSerials() {
    static std::vector<int> serials;
    return serials;
}

int destroyedCount(int serial) {
    const std::vector<int>& serials = destroyedSerials();
    return static_cast<int>(std::count(serials.begin(), serials.end(), serial));
}

// Devices and tests draw from the same counter, starting at 1, so a serial stands for one object
// across both kinds.
int nextSerial() {
    static int last = 0;
    return ++last;
}

std::string WatchedComponent::catalog() {
    XmlObject result;
    result.name = "catResult";
    describeDevices(result, devices);
    return result.toText();
}

std::string WatchedComponent::identify() {
    deleteDevices();
    for (int i = 0; i < 2; ++i) {
        auto* device = new WatchedDevice("dev");
        devices.insert(device);
    }
    XmlObject result;
    result.name = "idResult";
    describeDevices(result, devices);
    return result.toText();
}

void ReenteringHost::arm(std::function<bool(const XmlObject&)> when, const std::string& command) {
    trigger = std::move(when);
    nestedCommand = command;
    nestedReply.clear();
    armed = true;
    fired = false;
}

ReenteringHost& reenteringHost() {
    static ReenteringHost host;
    return host;
}

char* reenteringCallback(const char* eventText) {
    ReenteringHost& host = reenteringHost();
    host.events.emplace_back(eventText);
    const XmlObject event{std::string(eventText)};
    if (host.armed && !host.fired && host.trigger && host.trigger(event)) {
        // Set before the nested command, whose own events come through this same function and
        // could otherwise trigger it again without end.
        host.fired = true;
        host.nestedReply = theComponent->execute(host.nestedCommand);
        if (host.afterNested) {
            host.afterNested();
        }
    }
    if (event.name != "diagPrompt") {
        return nullptr;
    }
    static const char answer[] = "<answer value=\"0\"/>";
    // The answer is copied to the heap because the caller receives a writable pointer. sizeof
    // includes the closing zero.
    char* reply = static_cast<char*>(std::malloc(sizeof answer));
    std::memcpy(reply, answer, sizeof answer);
    return reply;
}

std::vector<std::string> deviceNamesIn(const std::string& replyText) {
    std::vector<std::string> names;
    const XmlObject reply(replyText);
    for (const XmlObject& child : reply.children) {
        if (child.name == "device") {
            names.push_back(child.getAttribute("name", ""));
        }
    }
    return names;
}

}  // namespace reentry
