#include <stdexcept>

#include "persist/ptstream.h"
#include "xml/xml_object.h"

void XmlAttribute::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, value);
}

void XmlObject::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, value);
    streamPointer(s, writing, parent);
    streamInt32(s, writing, depth);
    if (!writing) {
        if (parent == this) {
            throw std::runtime_error("XmlObject read as its own parent");
        }
        // The depth follows from the parent (already complete); a root keeps a sane one.
        if (parent != nullptr) {
            depth = parent->depth + 1;
        } else if (depth < 0 || static_cast<uint64_t>(depth) > iptstream::maximumNesting) {
            depth = 0;
        }
    }
    streamValueList(s, writing, attributes);
    streamValueList(s, writing, declaration);
    streamTextList(s, writing, instructions);
    streamValueList(s, writing, children);
    if (!writing) {
        for (XmlObject& child : children) {
            if (child.parent == nullptr) {
                child.parent = this;
                child.renumber(depth + 1);
            } else if (child.parent != this) {
                throw std::runtime_error("XmlObject child read with another parent");
            }
        }
    }
}
