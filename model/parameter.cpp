#include "model/parameter.h"

#include <utility>

#include "persist/ptstream.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

Parameter::Parameter() = default;

Parameter::Parameter(std::string name, std::string caption, std::string description)
    : name(std::move(name)), caption(std::move(caption)), description(std::move(description)) {}

Parameter::~Parameter() = default;

// Only the shared texts are streamed, in stored order; a type that must persist its value has to
// stream it itself.
void Parameter::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, caption);
    streamText(s, writing, description);
}

XmlObject Parameter::toXml() const {
    XmlObject element = XmlObject::named(TagNames::parameter);
    element.setAttribute(TagNames::name, name);
    element.setAttribute(TagNames::caption, caption);
    element.setAttribute(TagNames::description, description);
    element.setAttribute(TagNames::type, typeText());
    element.setAttribute(TagNames::defaultValue, defaultText());
    return element;
}

// Empty arguments overwrite as well, and the parameter's value is not touched.
void Parameter::define(const std::string& newName, const std::string& newCaption,
                       const std::string& newDescription) {
    name = newName;
    caption = newCaption;
    description = newDescription;
}
