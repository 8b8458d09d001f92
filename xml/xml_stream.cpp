#include <stdexcept>
#include <string>

#include "persist/ptstream.h"
#include "xml/xml_object.h"
#include "xml/xml_object_extras.h"

namespace {

void streamXmlText(ptstream& s, bool writing, XmlText& text) {
    std::string plain = writing ? text.str() : std::string();
    streamText(s, writing, plain);
    if (!writing) {
        text = plain;
    }
}

}  // namespace

// Reads and writes the element's stream layout; a friend of XmlObject for the parts it keeps
// apart and for reading children into place.
class XmlStreamer {
  public:
    static void stream(XmlObject& element, ptstream& s, bool writing);

  private:
    static void streamAttributes(ptstream& s, bool writing, XmlAttributeList& list);
    static void readChildren(iptstream& in, XmlObject& element);
};

void XmlAttribute::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamXmlText(s, writing, name);
    streamXmlText(s, writing, value);
}

void XmlObject::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    XmlStreamer::stream(*this, s, writing);
}

// A list streams as a std::vector of attributes would.
void XmlStreamer::streamAttributes(ptstream& s, bool writing, XmlAttributeList& list) {
    streamValueList(s, writing, list);
}

// Children are read into place: as the list grows, the stream follows the children read so
// far to their new place (and the list mends their own children's links).
void XmlStreamer::readChildren(iptstream& in, XmlObject& element) {
    const uint64_t count = in.readCount(iptstream::minimumObjectBytes);
    for (uint64_t i = 0; i < count; ++i) {
        XmlChildren& children = element.children;
        const XmlObject* before = children.data();
        const size_t size = children.size();
        XmlObject& child = children.emplaceBack(nullptr);
        if (size > 0 && children.data() != before) {
            in.relocate(before, size * sizeof(XmlObject), children.data());
        }
        in.readObject(child);
    }
}

void XmlStreamer::stream(XmlObject& element, ptstream& s, bool writing) {
    streamXmlText(s, writing, element.name);
    streamXmlText(s, writing, element.value);
    streamPointer(s, writing, element.parent);
    int32_t depth = writing ? element.depth() : 0;
    streamInt32(s, writing, depth);
    if (!writing) {
        if (element.parent == &element) {
            throw std::runtime_error("XmlObject read as its own parent");
        }
        // The depth follows from the parent (already complete); a root keeps a sane one.
        if (element.parent == nullptr && depth > 0 &&
            static_cast<uint64_t>(depth) <= iptstream::maximumNesting) {
            element.setDepth(depth);
        } else {
            element.setDepth(element.parent != nullptr ? element.parent->depth() + 1 : 0);
        }
    }
    streamAttributes(s, writing, element.attributes);
    if (writing) {
        XmlAttributeList noDeclaration;
        std::vector<std::string> noInstructions;
        XmlObjectExtras* extras = element.extras();
        streamAttributes(s, writing, extras != nullptr ? extras->declaration : noDeclaration);
        streamTextList(s, writing, extras != nullptr ? extras->instructions : noInstructions);
    } else {
        XmlAttributeList declaration;
        std::vector<std::string> instructions;
        streamAttributes(s, writing, declaration);
        streamTextList(s, writing, instructions);
        if (!declaration.empty()) {
            element.declaration() = std::move(declaration);
        }
        if (!instructions.empty()) {
            element.instructions() = std::move(instructions);
        }
    }
    if (writing) {
        outputOf(s).writeCount(element.children.size());
        for (const XmlObject& child : element.children) {
            outputOf(s).writeObject(child);
        }
        return;
    }
    readChildren(inputOf(s), element);
    for (XmlObject& child : element.children) {
        if (child.parent == nullptr) {
            child.parent = &element;
            child.renumber(element.depth() + 1);
        } else if (child.parent != &element) {
            throw std::runtime_error("XmlObject child read with another parent");
        }
    }
}
