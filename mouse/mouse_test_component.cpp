#include "mouse/mouse_test_component.h"

#include <memory>
#include <vector>

#include "model/component_state_mutex.h"
#include "mouse/mouse_device.h"
#include "mouse/pointing_device_discovery.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

Persistent* MouseTestComponent::assign(const Persistent& other) {
    const auto* source = dynamic_cast<const MouseTestComponent*>(&other);
    if (source == nullptr || source == this) {
        return this;
    }
    // The copy owns clones of the source's devices; take them over and let it delete ours.
    MouseTestComponent copy(*source);
    deleteDevices();
    {
        const ComponentStateGuard guard(componentStateMutex());
        devices.swap(copy.devices);
    }
    buildingCatalog = copy.buildingCatalog.load();
    eventCallback = copy.eventCallback;
    componentName.swap(copy.componentName);
    return this;
}

std::string MouseTestComponent::streamableName() const {
    return "MouseTestComponent";
}

Persistent* MouseTestComponent::clone() const {
    return new MouseTestComponent(*this);
}

void MouseTestComponent::onInitialize() {
    loadTexts("sdl");
    loadTexts("durizer");
}

std::string MouseTestComponent::catalog() {
    XmlObject result = XmlObject::named(TagNames::catResult);
    // A template for any mouse; while the catalog is built it keeps the plain name "mouse".
    MouseDevice templateDevice("mouse");
    templateDevice.caption = translate("Mouse");
    result.addChild(XmlObject::fromText(templateDevice.catalogXml(true)));
    return result.toText();
}

std::string MouseTestComponent::identify() {
    deleteDevices();
    discoverPointingDevices();
    XmlObject result = XmlObject::named(TagNames::idResult);
    // Each description notifies the host, which may send another id meanwhile.
    DeviceUse use(*this);
    const std::vector<Device*> found(devices.begin(), devices.end());
    for (Device* device : found) {
        result.addChild(XmlObject::fromText(device->catalogXml(false)));
    }
    return result.toText();
}

void MouseTestComponent::discoverPointingDevices() {
    const std::string baseName = "mouse";
    for (const PointingDeviceProperties& properties : queryPointingDevices()) {
        logPointingDevice(properties, baseName);
        auto device = std::make_unique<MouseDevice>(baseName);
        fillMouseDevice(*device, properties);
        const ComponentStateGuard guard(componentStateMutex());
        if (devices.insert(device.get()).second) {
            device.release();  // the set owns it now
        }
    }
}
