/*
 * Holds what is known about one mouse, saves and restores it, and writes it into a device element.
 * Copying, streaming and assigning each name the fields one by one, so a new field has to be added
 * to the copy constructor and assign(), and to stream() if it is to be persisted. describe()
 * writes the properties first and then, where the pointer test is offered, creates that test,
 * gives it to the device and appends its element.
 */
#include "mouse/mouse_device.h"

#include "environment/run_environment.h"
#include "model/test.h"
#include "mouse/pointer_check.h"
#include "persist/ptstream.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

MouseDevice::MouseDevice() = default;

MouseDevice::MouseDevice(const std::string& name) : Device(name, true) {}

// Also copies pnpDeviceId and deviceInterface, which stream() leaves out, so a clone keeps what
// discovery found while a restored device does not.
MouseDevice::MouseDevice(const MouseDevice& other)
    : Device(other),
      irq(other.irq),
      emulate3Buttons(other.emulate3Buttons),
      deviceDriver(other.deviceDriver),
      mouseType(other.mouseType),
      extraText(other.extraText),
      protocol(other.protocol),
      extraNumber(other.extraNumber),
      baudRate(other.baudRate),
      sampleRate(other.sampleRate),
      resolution(other.resolution),
      emulate3Timeout(other.emulate3Timeout),
      pnpDeviceId(other.pnpDeviceId),
      deviceInterface(other.deviceInterface) {}

MouseDevice::~MouseDevice() = default;

uint32_t MouseDevice::streamVersion() const {
    return 0;
}

// The same calls read and write, so their order is the layout of the saved data; moving one would
// make earlier data land in the wrong fields. The Device part has to come first.
void MouseDevice::stream(ptstream& s, bool writing, uint32_t version) {
    Device::stream(s, writing, version);
    streamText(s, writing, irq);
    streamText(s, writing, emulate3Buttons);
    streamText(s, writing, deviceDriver);
    streamText(s, writing, mouseType);
    streamText(s, writing, extraText);
    streamText(s, writing, protocol);
    streamInt32(s, writing, extraNumber);
    streamText(s, writing, baudRate);
    streamText(s, writing, sampleRate);
    streamText(s, writing, resolution);
    streamText(s, writing, emulate3Timeout);
}

Persistent* MouseDevice::assign(const Persistent& other) {
    // An object of another class, or this device itself, changes nothing. The caller gets this
    // device back either way, so the result does not tell whether anything was taken over.
    const auto* source = dynamic_cast<const MouseDevice*>(&other);
    if (source == nullptr || source == this) {
        return this;
    }
    // Becomes a fresh copy of `other`: build the copy first, then take its contents over with
    // swaps only, so that a failing copy leaves this device as it was. Our old tests, diagnoses
    // and property entries go with the copy.
    MouseDevice copy(*source);
    // Takes over the Device part; the fields below are this class's own and must each be listed.
    // The two numbers are simply copied, which cannot fail.
    takeOver(copy);
    irq.swap(copy.irq);
    emulate3Buttons.swap(copy.emulate3Buttons);
    deviceDriver.swap(copy.deviceDriver);
    mouseType.swap(copy.mouseType);
    extraText.swap(copy.extraText);
    protocol.swap(copy.protocol);
    extraNumber = copy.extraNumber;
    baudRate.swap(copy.baudRate);
    sampleRate.swap(copy.sampleRate);
    resolution.swap(copy.resolution);
    emulate3Timeout.swap(copy.emulate3Timeout);
    pnpDeviceId.swap(copy.pnpDeviceId);
    deviceInterface = copy.deviceInterface;
    return this;
}

std::string MouseDevice::streamableName() const {
    return "MouseDevice";
}

Persistent* MouseDevice::clone() const {
    return new MouseDevice(*this);
}

std::string MouseDevice::classText() const {
    return "mouseDevice";
}

void MouseDevice::beginAccess() {}

void MouseDevice::endAccess() {}

// The command is left unread: a mouse has no actions of its own.
void MouseDevice::deviceAction(XmlObject&) {}

void MouseDevice::describe(XmlObject& deviceElement, bool catalogOnly) {
    describeProperties(deviceElement);
    // The pointer test is offered for the catalog and off-line only.
    if (catalogOnly || dvmIsOnline() == 0) {
        auto* test = new PointerTest(this);
        addTest(test);  // owns it from here, replacing an earlier pointer test
        // The test is used again after addTest() has taken it, so it must not be deleted here.
        deviceElement.addChild(XmlObject::fromText(test->describe()));
    }
}

void MouseDevice::describeProperties(XmlObject& deviceElement) const {
    // The two parts are translated separately and joined by a bar, as in "Input Devices|Mouse".
    deviceElement.setAttribute(TagNames::category,
                               translate("Input Devices") + "|" + translate("Mouse"));
    deviceElement.setAttribute(TagNames::caption, caption);
    deviceElement.setAttribute(TagNames::description, description);

    // Not the declared order of the fields: the protocol comes before type and driver.
    const struct {
        // A reference to the device's field, not a copy, so the table is only good within this
        // call.
        const std::string& value;
        const char* key;
        const char* caption;
    } properties[] = {
        {irq, "irq", "IRQ Number"},
        {emulate3Buttons, "XEMU3", "Emulate 3 Buttons"},
        {protocol, "XMousetype", "Protocol"},
        {mouseType, "Mousetype", "Type"},
        {deviceDriver, "device", "device driver"},
        {baudRate, "BaudRate", "Baud Rate"},
        {sampleRate, "SampleRate", "Sample Rate"},
        {resolution, "Resolution", "Resolution"},
        {emulate3Timeout, "Emulate3Timeout", "Emulation Timeout"},
    };
    // Empty values are skipped: a device with only irq set gets a single property. The key is
    // written as it stands and only the caption is translated, so keys do not change with the
    // language.
    for (const auto& property : properties) {
        if (!property.value.empty()) {
            deviceElement.addProperty(property.key, translate(property.caption), property.value, 0);
        }
    }
}
