// The component's runTest, cancelTest and runDiagnosis handlers: each finds the device that
// the command names and hands the command to it, or answers for a device that is not there.

#include <string>

#include "component/component.h"
#include "model/device.h"
#include "model/test.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

// The device the command names; "Device not found", with the front end's error map, otherwise.
Device* existingDevice(const TestComponent& component, const std::string& name) {
    Device* device = component.findDevice(name);
    if (device == nullptr) {
        MdaError error(ErrorCaption::kDeviceNotFound, name);
        error.applyFrontEndErrorMap();
        throw error;
    }
    return device;
}

}  // namespace

std::string TestComponent::runTest(XmlObject& command) {
    std::string deviceName = command.getAttribute(TagNames::device);
    std::string testName = command.getAttribute(TagNames::test);
    std::string componentText = command.getAttribute(TagNames::component);
    try {
        // The host may send id from a callback of the run: the device must stay.
        DeviceUse use(*this);
        Device* device = existingDevice(*this, deviceName);
        return device->runTest(command);
    } catch (const MdaError& error) {
        XmlObject reply = XmlObject::named(TagNames::testResult);
        reply.setAttribute(TagNames::device, deviceName);
        reply.setAttribute(TagNames::test, testName);
        reply.setAttribute(TagNames::component, componentText);
        reply.setAttribute(TagNames::currentState, TagNames::failed);
        reply.addChild(error.toXml());
        return reply.toText();
    }
}

std::string TestComponent::cancelTest(XmlObject& command) {
    std::string deviceName = command.getAttribute(TagNames::device);
    std::string testName = command.getAttribute(TagNames::test);
    std::string componentText = command.getAttribute(TagNames::component);
    Device* device = findDevice(deviceName);
    if (device == nullptr) {
        XmlObject reply = XmlObject::named(TagNames::testResult);
        reply.setAttribute(TagNames::device, deviceName);
        reply.setAttribute(TagNames::test, testName);
        reply.setAttribute(TagNames::component, componentText);
        reply.addChild(MdaError(ErrorCaption::kDeviceNotFound, deviceName).toXml());
        return reply.toText();
    }
    device->cancelTest(command);
    const Test* test = device->findTest(testName);
    XmlObject reply = XmlObject::named(TagNames::diagOutput);
    reply.setAttribute(TagNames::loop, std::to_string(test != nullptr ? test->loop : 0));
    reply.setAttribute(TagNames::recordNum, std::to_string(test != nullptr ? test->recordNum : 0));
    reply.setAttribute(TagNames::type, TagNames::cancelTest);
    reply.setAttribute(TagNames::status, translate("Success"));
    return reply.toText();
}

std::string TestComponent::runDiagnosis(XmlObject& command) {
    std::string deviceName = command.getAttribute(TagNames::device);
    std::string componentText = command.getAttribute(TagNames::component);
    try {
        Device* device = existingDevice(*this, deviceName);
        return device->runDiagnosis(command);
    } catch (const MdaError& error) {
        XmlObject reply = XmlObject::named(TagNames::diagOutput);
        reply.setAttribute(TagNames::type, "diagnosisResult");
        reply.setAttribute(TagNames::component, componentText);
        reply.setAttribute(TagNames::device, deviceName);
        reply.setAttribute(TagNames::currentState, TagNames::failed);
        reply.addChild(error.toXml());
        return reply.toText();
    }
}
