#include "model/parameter_list.h"

#include <typeinfo>

#include "model/parameter.h"
#include "persist/ptstream.h"
#include "xml/xml_object.h"

ParameterList::ParameterList() = default;

ParameterList::~ParameterList() = default;

void ParameterList::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    // References, not owned objects: each is read like any other object reference.
    uint64_t count = parameters.size();
    // When reading, the stored count takes the place of the size set above. The entries read are
    // appended to those already in the list.
    streamCount(s, writing, count);
    if (writing) {
        for (Parameter*& parameter : parameters) {
            streamPointer(s, true, parameter);
        }
        return;
    }
    // The stream remembers where each reference lives: no reallocation while reading.
    parameters.reserve(parameters.size() + count);
    for (uint64_t i = 0; i < count; ++i) {
        parameters.push_back(nullptr);
        streamPointer(s, false, parameters.back());
    }
}

Persistent* ParameterList::assign(const Persistent& other) {
    // Only the pointers are copied, and a list of another exact type is ignored.
    if (&other != this && typeid(other) == typeid(*this)) {
        *this = static_cast<const ParameterList&>(other);
    }
    return this;
}

std::string ParameterList::streamableName() const {
    return "ParameterList";
}

Persistent* ParameterList::clone() const {
    return new ParameterList(*this);
}

void ParameterList::add(Parameter* parameter) {
    parameters.push_back(parameter);
}

void ParameterList::setFromCommand(const XmlObject& command) {
    for (Parameter* parameter : parameters) {
        parameter->setValue(command.getAttribute(parameter->name));
    }
}

XmlObject ParameterList::toXml() const {
    XmlObject element;
    for (const Parameter* parameter : parameters) {
        element.addChild(parameter->toXml());
    }
    return element;
}
