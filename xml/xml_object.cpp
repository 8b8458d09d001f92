#include "xml/xml_object.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "runtime/text_compare.h"
#include "xml/tag_names.h"
#include "xml/xml_char_class.h"

namespace {

// Tab, LF, CR and 0x20..0xFE; anything else (0xFF, other control bytes, zero) ends a value.
bool acceptedInValue(char c) {
    return xml_char::is(c, xml_char::kAcceptedInValue);
}

const XmlAttribute* findIn(const SparseList<XmlAttribute>& list, const std::string& name) {
    for (const XmlAttribute& attribute : list) {
        if (compareNoCase(attribute.name, name) == 0) {
            return &attribute;
        }
    }
    return nullptr;
}

void removeFrom(SparseList<XmlAttribute>& list, const std::string& name) {
    if (list.empty()) {
        return;
    }
    std::erase_if(list.vector(),
                  [&](const XmlAttribute& a) { return compareNoCase(a.name, name) == 0; });
    if (list.empty()) {
        list.clear();
    }
}

}  // namespace

// ---- XmlAttribute

XmlAttribute::XmlAttribute(std::string attributeName, std::string attributeValue)
    : name(std::move(attributeName)), value(std::move(attributeValue)) {}

Persistent* XmlAttribute::assign(const Persistent& other) {
    if (&other != this && typeid(other) == typeid(*this)) {
        *this = static_cast<const XmlAttribute&>(other);
    }
    return this;
}

std::string XmlAttribute::streamableName() const {
    return "XmlAttribute";
}

Persistent* XmlAttribute::clone() const {
    return new XmlAttribute(*this);
}

// ---- XmlObject: construction and copying

XmlObject::XmlObject(const std::string& text) {
    // The parser links every child as it stores it (and moved siblings keep their links), so
    // the tree needs no second walk.
    parse(text.c_str(), nullptr, false, false);
}

XmlObject XmlObject::fromText(const std::string& text) {
    return XmlObject(text);
}

XmlObject XmlObject::named(std::string tagName) {
    XmlObject element;
    element.name = std::move(tagName);
    return element;
}

XmlObject::XmlObject(const XmlObject& other) : Persistent(other) {
    copyContentFrom(other, true);
}

// Growing sibling storage must relocate elements, not copy them: copies are roots.
static_assert(std::is_nothrow_move_constructible_v<XmlObject>);

XmlObject::XmlObject(XmlObject&& other) noexcept
    : Persistent(std::move(other)),
      name(std::move(other.name)),
      value(std::move(other.value)),
      parent(other.parent),
      depth(other.depth),
      attributes(std::move(other.attributes)),
      declaration(std::move(other.declaration)),
      instructions(std::move(other.instructions)),
      children(std::move(other.children)) {
    for (XmlObject& child : children) {
        child.parent = this;
    }
}

XmlObject& XmlObject::operator=(const XmlObject& other) {
    if (this != &other) {
        // Copy first: the source may live inside this element's subtree.
        XmlObject copy(other);
        clear();
        parent = nullptr;
        depth = 0;
        *this = std::move(copy);
    }
    return *this;
}

XmlObject& XmlObject::operator=(XmlObject&& other) noexcept {
    if (this == &other) {
        return *this;
    }
    // Take everything out first: the source may be one of this element's own children.
    std::vector<XmlObject> taken = std::move(other.children);
    std::string takenName = std::move(other.name);
    std::string takenValue = std::move(other.value);
    SparseList<XmlAttribute> takenAttributes = std::move(other.attributes);
    SparseList<XmlAttribute> takenDeclaration = std::move(other.declaration);
    SparseList<std::string> takenInstructions = std::move(other.instructions);
    const int32_t sourceDepth = other.depth;

    name = std::move(takenName);
    value = std::move(takenValue);
    attributes = std::move(takenAttributes);
    declaration = std::move(takenDeclaration);
    instructions = std::move(takenInstructions);
    children = std::move(taken);
    for (XmlObject& child : children) {
        child.parent = this;
        if (sourceDepth != depth) {
            child.renumber(depth + 1);
        }
    }
    if (parent != nullptr) {
        declaration.clear();
    }
    return *this;
}

XmlObject::~XmlObject() = default;

void XmlObject::copyContentFrom(const XmlObject& source, bool keepDeclaration) {
    name = source.name;
    value = source.value;
    attributes = source.attributes;
    if (keepDeclaration) {
        declaration = source.declaration;
    } else {
        declaration.clear();
    }
    instructions = source.instructions;
    children.clear();
    children.reserve(source.children.size());
    for (const XmlObject& sourceChild : source.children) {
        XmlObject& copy = children.emplace_back();
        copy.parent = this;
        copy.depth = depth + 1;
        copy.copyContentFrom(sourceChild, false);
    }
}

Persistent* XmlObject::assign(const Persistent& other) {
    if (&other != this && typeid(other) == typeid(*this)) {
        *this = static_cast<const XmlObject&>(other);
    }
    return this;
}

std::string XmlObject::streamableName() const {
    return "XmlObject";
}

Persistent* XmlObject::clone() const {
    return new XmlObject(*this);
}

void XmlObject::clear() {
    name.clear();
    value.clear();
    attributes.clear();
    declaration.clear();
    instructions.clear();
    children.clear();
}

bool XmlObject::hasTag(std::string_view tagName) const {
    return compareNoCase(name, tagName) == 0;
}

void XmlObject::setText(std::string newText) {
    value = std::move(newText);
}

// ---- attributes

std::string XmlObject::getAttribute(const std::string& attributeName,
                                    const std::string& defaultValue) const {
    const XmlAttribute* found = findIn(attributes, attributeName);
    return found != nullptr ? found->value : defaultValue;
}

std::string XmlObject::getAttribute(const std::string& attributeName) const {
    const XmlAttribute* found = findIn(attributes, attributeName);
    return found != nullptr ? found->value : std::string();
}

XmlAttribute* XmlObject::findAttribute(const std::string& attributeName) {
    return const_cast<XmlAttribute*>(findIn(attributes, attributeName));
}

const XmlAttribute* XmlObject::findAttribute(const std::string& attributeName) const {
    return findIn(attributes, attributeName);
}

namespace {

// The accepted leading part of an attribute value (see setAttribute).
std::string acceptedValue(const char* value) {
    if (value == nullptr) {
        return {};
    }
    const char* end = value;
    while (acceptedInValue(*end)) {
        ++end;
    }
    return std::string(value, end);
}

}  // namespace

XmlAttribute& XmlObject::setAttribute(const std::string& attributeName,
                                      const char* attributeValue) {
    std::string cut = acceptedValue(attributeValue);
    if (XmlAttribute* found = findAttribute(attributeName)) {
        found->value = std::move(cut);
        return *found;
    }
    return attributes.emplace_back(attributeName, std::move(cut));
}

XmlAttribute& XmlObject::setAttribute(const std::string& attributeName,
                                      const std::string& attributeValue) {
    return setAttribute(attributeName, attributeValue.c_str());
}

void XmlObject::removeAttribute(const std::string& attributeName) {
    removeFrom(attributes, attributeName);
}

std::string XmlObject::getDeclarationAttribute(const std::string& attributeName,
                                               const std::string& defaultValue) const {
    const XmlAttribute* found = findIn(declaration, attributeName);
    return found != nullptr ? found->value : defaultValue;
}

void XmlObject::removeDeclarationAttribute(const std::string& attributeName) {
    removeFrom(declaration, attributeName);
}

// ---- children

XmlObject& XmlObject::addChild(const XmlObject& child) {
    // Copy first: the child may be this element, a sibling or an ancestor.
    XmlObject copy(child);
    return addChild(std::move(copy));
}

XmlObject& XmlObject::addChild(XmlObject&& child) {
    XmlObject taken(std::move(child));
    // Siblings that move with the storage keep their links (see the move constructor), so only
    // the new child's subtree needs its depth, parent and declaration set.
    XmlObject& added = children.emplace_back(std::move(taken));
    added.settleBelow(this, depth + 1);
    return added;
}

void XmlObject::settleBelow(XmlObject* newParent, int32_t newDepth) {
    parent = newParent;
    depth = newDepth;
    declaration.clear();
    for (XmlObject& child : children) {
        child.settleBelow(this, newDepth + 1);
    }
}

std::vector<XmlObject*> XmlObject::childrenNamed(const std::string& childName) {
    std::vector<XmlObject*> found;
    for (XmlObject& child : children) {
        if (compareNoCase(child.name, childName) == 0) {
            found.push_back(&child);
        }
    }
    return found;
}

std::vector<const XmlObject*> XmlObject::childrenNamed(const std::string& childName) const {
    std::vector<const XmlObject*> found;
    for (const XmlObject& child : children) {
        if (compareNoCase(child.name, childName) == 0) {
            found.push_back(&child);
        }
    }
    return found;
}

void XmlObject::addProperty(const std::string& propertyName, const std::string& caption,
                            const std::string& propertyValue, int kind) {
    XmlObject property;
    property.name = TagNames::property;
    property.setAttribute(TagNames::name, propertyName);
    property.setAttribute(TagNames::caption, caption);
    property.setAttribute(TagNames::value, propertyValue);
    switch (kind) {
        case 1:
            property.setAttribute(TagNames::logical, "1");
            break;
        case 3:
            property.setAttribute(TagNames::techDetail, "1");
            break;
        case 4:
            property.setAttribute(TagNames::hexData, "1");
            break;
        default:
            break;
    }
    addChild(std::move(property));
}

// ---- tree maintenance

void XmlObject::renumber(int32_t newDepth) {
    depth = newDepth;
    for (XmlObject& child : children) {
        child.renumber(newDepth + 1);
    }
}

void XmlObject::relink() {
    for (XmlObject& child : children) {
        child.parent = this;
        child.declaration.clear();
        child.relink();
    }
}
