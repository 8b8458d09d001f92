#include "host/state_view.h"

#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "component/component.h"
#include "frame/class_registrations.h"
#include "host/reply_format.h"
#include "host/state_file_guard.h"
#include "model/device.h"
#include "model/test.h"
#include "mouse/mouse_device.h"
#include "persist/state_file.h"
#include "platform/utf8_path.h"
#include "xml/xml_object.h"

namespace {

// The device element as id writes it, with the tests the device holds: nothing is added to
// the device and no event is sent.
XmlObject heldDeviceElement(Device& device) {
    XmlObject element = XmlObject::named("device");
    element.setAttribute("name", device.name);
    element.setAttribute("class", device.classText());
    element.setAttribute("caption", device.caption);
    element.setAttribute("description", device.description);
    if (const auto* mouse = dynamic_cast<const MouseDevice*>(&device)) {
        mouse->describeProperties(element);
    }
    device.addInterfaceElements(element);
    for (Test* test : device.tests) {
        if (test != nullptr) {
            element.addChild(XmlObject::fromText(test->describe()));
        }
    }
    element.setAttribute("diagnosable", device.diagnoses.empty() ? "0" : "1");
    return element;
}

XmlObject stateElement(const std::string& content) {
    XmlObject state = XmlObject::named("stateFile");
    if (content.empty()) {
        return state;  // taken as a new state file: nothing saved yet
    }
    // The library's own reader decides; only a file that does not even begin as one is named so.
    if (!beginsAsStateFileOf(content, kStateFileClass)) {
        throw std::runtime_error("not a state file of this component");
    }
    registerLibraryClasses();
    std::istringstream input(content);
    const std::unique_ptr<Persistent> root = readStateStream(input, kStateFileClass);
    auto* component = dynamic_cast<TestComponent*>(root.get());
    state.setAttribute("component", component->componentName);
    for (Device* device : component->devices) {
        state.addChild(heldDeviceElement(*device));
    }
    return state;
}

}  // namespace

int showStateFile(const std::string& path, ReplyFormat format) {
    std::string content;
    std::error_code failure;
    if (!std::filesystem::is_regular_file(utf8Path(path), failure) ||
        !readWholeFile(path, content)) {
        std::cerr << "mousediag: cannot read " << path << "\n";
        return 2;
    }
    XmlObject state;
    try {
        state = stateElement(content);
    } catch (const std::exception& e) {
        std::cerr << "mousediag: " << path << " is not a usable state file: " << e.what() << "\n";
        return 1;
    }
    std::cout << (format == ReplyFormat::json ? jsonOf(state) + "\n" : state.toText())
              << std::flush;
    return 0;
}
