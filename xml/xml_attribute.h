#pragma once

#include <cstdint>
#include <string>

#include "persist/persistent.h"
#include "xml/xml_text.h"

// A name/value pair of an element, or of a document's "<?xml" declaration.
class XmlAttribute : public Persistent {
  public:
    XmlText name;
    XmlText value;  // decoded (entity references already replaced)

    XmlAttribute() = default;
    XmlAttribute(XmlText attributeName, XmlText attributeValue);

    // Persistent slots; stream() lives with the other stream layouts (xml_stream.cpp).
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;
};
