/*
 * Builds, copies, moves and edits a tree of XML elements in which each element keeps its children
 * by value in one growable block. The header of that block also points to the extras (declaration,
 * instructions, a stored depth, the text arena), so an element without children may still have a
 * block. Texts may lie in the arena of an element higher up, so content that leaves its tree goes
 * through ownTexts() first. Growing a list or moving content changes addresses, and the code doing
 * so mends the parent links. Depth follows from those links unless an element stores its own.
 */
#include "xml/xml_object.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <optional>
#include <stdexcept>
#include <typeinfo>
#include <utility>

#include "runtime/text_compare.h"
#include "xml/tag_names.h"
#include "xml/xml_block.h"
#include "xml/xml_char_class.h"
#include "xml/xml_object_extras.h"

namespace {

// The block header stores size and capacity as 32-bit numbers; reserve() refuses a larger count,
// which its casts would cut short.
constexpr size_t kMostChildren = std::numeric_limits<uint32_t>::max();

// Names match without regard to case and the first match wins, so a later duplicate is never
// returned.
const XmlAttribute* findIn(const XmlAttributeList& list, std::string_view name) {
    for (const XmlAttribute& attribute : list) {
        if (compareNoCase(attribute.name, name) == 0) {
            return &attribute;
        }
    }
    return nullptr;
}

// The accepted leading part of an attribute value (see setAttribute): tab, LF, CR and
// 0x20..0xFE; anything else (0xFF, other control bytes, zero) ends it.
std::string_view acceptedValue(std::string_view value) {
    size_t end = 0;
    while (end < value.size() && xml_char::is(value[end], xml_char::kAcceptedInValue)) {
        ++end;
    }
    return value.substr(0, end);
}

// Bytes an arena needs for copies of the texts of `element`'s subtree.
size_t arenaBytesBelow(const XmlObject& element) {
    // Counts the same texts that copyContentFrom() copies, so that the copy constructor can
    // announce the full need to the arena beforehand.
    size_t bytes = XmlTextStore::arenaBytes(element.name) + XmlTextStore::arenaBytes(element.value);
    for (const XmlAttribute& attribute : element.attributes) {
        bytes +=
            XmlTextStore::arenaBytes(attribute.name) + XmlTextStore::arenaBytes(attribute.value);
    }
    for (const XmlObject& child : element.children) {
        bytes += arenaBytesBelow(child);
    }
    return bytes;
}

// The copy constructor passes no arena when it counted zero bytes for the whole subtree; plain
// assignment then does.
void copyText(XmlText& to, const XmlText& text, XmlArena* arena) {
    if (arena != nullptr) {
        XmlTextStore::copyInto(to, *arena, text);
    } else {
        to = text;
    }
}

}  // namespace

// ---- XmlChildren

XmlChildren::~XmlChildren() {
    reset();
}

void XmlChildren::reset() {
    if (block_ == nullptr) {
        return;
    }
    // The children go before the extras, because their texts may lie in the arena that the extras
    // own.
    while (!empty()) {
        popBack();
    }
    delete block_->extras;
    std::free(block_);
    block_ = nullptr;
}

// The extras are a separate heap object, so a reference to them stays valid when the block itself
// is moved by a later reserve(). It ends with reset().
XmlObjectExtras& XmlChildren::makeExtras() {
    if (block_ == nullptr) {
        // Makes a block that is a header with room for no child; the first emplaceBack() then
        // grows it.
        reserve(0);
    }
    if (block_->extras == nullptr) {
        block_->extras = new XmlObjectExtras();
    }
    return *block_->extras;
}

// Children move as their bytes: nothing points into an element but its own children's parent
// links, which are mended here, and links held by callers, which any change of the list ends
// anyway. A long list so grows without copying where the C library can move its pages.
void XmlChildren::reserve(size_t count) {
    if (block_ != nullptr && count <= capacity()) {
        return;
    }
    if (count > kMostChildren) {
        throw std::length_error("too many children for one element");
    }
    // Size, extras and the old address are read before the block is resized: a new block comes
    // with an unset header, and an old one may be gone afterwards. If the resizing throws, block_
    // has not been touched and the list is still whole.
    const size_t size = this->size();
    XmlObjectExtras* const kept = extras();
    const XmlObject* const before = items();
    block_ = static_cast<Block*>(resizedBlock(block_, kHeader + count * sizeof(XmlObject)));
    block_->size = static_cast<uint32_t>(size);
    block_->capacity = static_cast<uint32_t>(count);
    block_->extras = kept;
    if (before != nullptr && items() != before) {
        relinkGrandchildren();
    }
}

// One level is enough: the grandchildren stay in blocks of their own that did not move, so only
// their links to the moved children are stale.
void XmlChildren::relinkGrandchildren() {
    for (XmlObject& child : *this) {
        for (XmlObject& grandchild : child.children) {
            grandchild.parent = &child;
        }
    }
}

// Room grows 4, 8, 16 and so on, which keeps repeated appending cheap. Growing may move the block,
// so references to earlier children must not be used after this call.
XmlObject& XmlChildren::emplaceBack(XmlObject* owner) {
    if (size() == capacity()) {
        reserve(std::max<size_t>(4, 2 * capacity()));
    }
    XmlObject* child = new (items() + size()) XmlObject();
    child->parent = owner;
    // Counted only once the element is built, so reset() never destroys an unbuilt one.
    ++block_->size;
    return *child;
}

// The list must not be empty. The room is kept for later children.
void XmlChildren::popBack() {
    items()[size() - 1].~XmlObject();
    --block_->size;
}

void XmlChildren::shrinkToFit() {
    // Gives room back only when more than half is unused: with capacity 16, eight children leave
    // the block alone, while seven shrink it to capacity 7.
    if (block_ == nullptr || capacity() <= 2 * size()) {
        return;
    }
    // With extras present the block must stay even without children, since its header is the only
    // way to reach them; it then shrinks to the bare header.
    if (size() == 0 && extras() == nullptr) {
        std::free(block_);
        block_ = nullptr;
        return;
    }
    const XmlObject* const before = items();
    void* shrunk = std::realloc(block_, kHeader + size() * sizeof(XmlObject));
    if (shrunk == nullptr) {
        return;  // the room stays as it was
    }
    block_ = static_cast<Block*>(shrunk);
    block_->capacity = block_->size;
    if (items() != before) {
        relinkGrandchildren();
    }
}

// ---- XmlAttribute

XmlAttribute::XmlAttribute(XmlText attributeName, XmlText attributeValue)
    : name(std::move(attributeName)), value(std::move(attributeValue)) {}

// Copies only from an object of exactly the same type. Any other source, or the object itself,
// changes nothing, and the return value does not tell the cases apart.
Persistent* XmlAttribute::assign(const Persistent& other) {
    if (&other != this && typeid(other) == typeid(*this)) {
        *this = static_cast<const XmlAttribute&>(other);
    }
    return this;
}

std::string XmlAttribute::streamableName() const {
    return "XmlAttribute";
}

// The caller owns the new object.
Persistent* XmlAttribute::clone() const {
    return new XmlAttribute(*this);
}

// ---- XmlObject: construction and copying

XmlObject::XmlObject(const std::string& text) : XmlObject(text.c_str()) {}

XmlObject::XmlObject(const char* text) {
    // The parser links every child as it stores it, so the tree needs no second walk.
    parse(text, nullptr, false, false);
}

XmlObject XmlObject::fromText(const std::string& text) {
    return XmlObject(text);
}

XmlObject XmlObject::fromText(const char* text) {
    return XmlObject(text);
}

XmlObject XmlObject::named(std::string_view tagName) {
    XmlObject element;
    element.name = tagName;
    return element;
}

// Puts the texts of the whole subtree into one arena owned by the new top element. The source's
// parent link and stored depth are not copied.
XmlObject::XmlObject(const XmlObject& other) : Persistent(other) {
    const size_t bytes = arenaBytesBelow(other);
    XmlArena* arena = nullptr;
    if (bytes > 0) {
        // This pointer survives the growth of the children's block during the copy, because the
        // block holds only a pointer to the extras.
        arena = &children.makeExtras().arena;
        arena->expect(bytes);
    }
    copyContentFrom(other, arena, true);
}

XmlObject::XmlObject(XmlObject&& other) : Persistent(std::move(other)) {
    // The source may use texts in an arena of its old tree; they are copied into its own first, so
    // that the moved content does not depend on that tree. The depth is read before the move too,
    // as a stored one leaves with the block.
    other.ownTexts();
    // The element keeps the place it had: its parent link and its depth, which it now holds
    // itself, since it no longer follows from a parent that does not hold it.
    const int32_t sourceDepth = other.depth();
    parent = other.parent;
    moveContent(other, *this);
    if (parent != nullptr) {
        XmlObjectExtras& own = children.makeExtras();
        own.depth = sourceDepth;
        own.depthSet = true;
    }
}

XmlObject& XmlObject::operator=(const XmlObject& other) {
    if (this != &other) {
        // Copy first: the source may live inside this element's subtree.
        XmlObject copy(other);
        destroyContent();
        // Unlike the move assignment, which keeps this element's place, this drops the parent
        // link; relink() on the holding element sets it again.
        parent = nullptr;
        moveContent(copy, *this);
    }
    return *this;
}

// Takes over the content of the source but keeps this element's parent link and depth.
XmlObject& XmlObject::operator=(XmlObject&& other) {
    if (this == &other) {
        return *this;
    }
    // Take everything out first: the source may be one of this element's own children.
    other.ownTexts();
    const int32_t sourceDepth = other.depth();
    XmlObject taken;
    moveContent(other, taken);
    // A stored depth lives in the extras, which destroyContent() deletes, so it is saved here and
    // set again below.
    const std::optional<int32_t> ownDepth = depthOfItsOwn();
    destroyContent();
    moveContent(taken, *this);
    if (XmlObjectExtras* own = extras()) {
        // The extras now present came from the source: its stored depth does not apply here, and
        // its declaration is dropped when this element has a parent.
        own->depthSet = false;
        if (parent != nullptr) {
            own->declaration.clear();
        }
    }
    if (ownDepth.has_value()) {
        setDepth(*ownDepth);
    }
    // Depths stored further down still fit the old place. If the source was at depth 3 and this
    // element is at 1, the children are renumbered from 2; at equal depths they stay as they are.
    if (sourceDepth != depth()) {
        for (XmlObject& child : children) {
            child.renumber(depth() + 1);
        }
    }
    return *this;
}

XmlObject::~XmlObject() = default;

// The target must hold no children block, since its pointer is overwritten without being freed;
// callers pass a fresh element or one just emptied. Extras travel with the block, but both parent
// links stay. The children keep their addresses, so only their links to the owner need mending.
void XmlObject::moveContent(XmlObject& from, XmlObject& to) noexcept {
    XmlTextStore::relocate(to.name, from.name);
    XmlTextStore::relocate(to.value, from.value);
    to.attributes.takeBlock(from.attributes);
    to.children.block_ = std::exchange(from.children.block_, nullptr);
    for (XmlObject& child : to.children) {
        child.parent = &to;
    }
}

// Texts and attributes go first, because the arena they may point into is deleted with the
// children's block.
void XmlObject::destroyContent() {
    name.clear();
    value.clear();
    attributes.clear();
    children.reset();
}

// Empty when the depth is derived from the parent links, so that callers restore only a depth that
// was really stored.
std::optional<int32_t> XmlObject::depthOfItsOwn() const {
    const XmlObjectExtras* own = extras();
    return own != nullptr && own->depthSet ? std::optional<int32_t>(own->depth) : std::nullopt;
}

// Runs down the tree with one shared arena. Instructions are copied at every level, but the
// declaration only for the top element, and a stored depth at none.
void XmlObject::copyContentFrom(const XmlObject& source, XmlArena* arena, bool keepDeclaration) {
    copyText(name, source.name, arena);
    copyText(value, source.value, arena);
    attributes.reserve(source.attributes.size());
    for (const XmlAttribute& attribute : source.attributes) {
        XmlAttribute copy;
        copyText(copy.name, attribute.name, arena);
        copyText(copy.value, attribute.value, arena);
        attributes.append(copy);
    }
    if (const XmlObjectExtras* sourceExtras = source.extras()) {
        if (keepDeclaration && !sourceExtras->declaration.empty()) {
            children.makeExtras().declaration = sourceExtras->declaration;
        }
        if (!sourceExtras->instructions.empty()) {
            children.makeExtras().instructions = sourceExtras->instructions;
        }
    }
    // Reserving zero would still allocate a header, so a childless element returns before that.
    if (source.children.empty()) {
        return;
    }
    // Room for all children is made at once, so none of them moves while the subtrees are filled.
    children.reserve(source.children.size());
    for (const XmlObject& sourceChild : source.children) {
        children.emplaceBack(this).copyContentFrom(sourceChild, arena, false);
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
    // Clearing leaves the parent link and a stored depth alone; everything else, declaration and
    // instructions included, goes.
    const std::optional<int32_t> ownDepth = depthOfItsOwn();
    destroyContent();
    if (ownDepth.has_value()) {
        setDepth(*ownDepth);
    }
}

// ---- the parts kept apart

int32_t XmlObject::depth() const {
    // Climbs to the nearest element with a stored depth and adds the levels passed: two levels
    // below a stored 5 gives 7. With none stored, the result is the number of ancestors, 0 for a
    // root.
    int32_t levels = 0;
    for (const XmlObject* at = this;; at = at->parent, ++levels) {
        if (const XmlObjectExtras* own = at->extras(); own != nullptr && own->depthSet) {
            return own->depth + levels;
        }
        if (at->parent == nullptr) {
            return levels;
        }
    }
}

void XmlObject::setDepth(int32_t newDepth) {
    // Only a depth that differs from the derived one is stored. Below a parent at depth 2, setting
    // 3 merely drops a stored value, while setting 5 stores it and the children then count from 6.
    const int32_t derived = parent != nullptr ? parent->depth() + 1 : 0;
    if (newDepth == derived) {
        if (XmlObjectExtras* own = extras()) {
            own->depthSet = false;
        }
        return;
    }
    XmlObjectExtras& own = children.makeExtras();
    own.depth = newDepth;
    own.depthSet = true;
}

// Creates the extras if there are none, even for a mere look; the const overload returns a shared
// empty list instead. The instructions() pair works the same way.
XmlAttributeList& XmlObject::declaration() {
    return children.makeExtras().declaration;
}

const XmlAttributeList& XmlObject::declaration() const {
    static const XmlAttributeList none;
    return extras() != nullptr ? extras()->declaration : none;
}

std::vector<std::string>& XmlObject::instructions() {
    return children.makeExtras().instructions;
}

const std::vector<std::string>& XmlObject::instructions() const {
    static const std::vector<std::string> none;
    return extras() != nullptr ? extras()->instructions : none;
}

bool XmlObject::ownsArena() const {
    return extras() != nullptr && !extras()->arena.empty();
}

XmlArena& XmlObject::ownArena() {
    // An element that owns an arena is skipped by visits from above, on the rule that nothing
    // below it is borrowed from outside. The borrowed texts must therefore be brought in before
    // the arena is handed out for filling.
    if (!ownsArena()) {
        ownTexts();
    }
    return children.makeExtras().arena;
}

// Every text of this element and below, but for the subtrees of elements that own an arena:
// those hold all their texts in arenas of their own.
template <class Visit>
void XmlObject::visitUnownedTexts(const Visit& visit) {
    visit(name);
    visit(value);
    for (XmlAttribute& attribute : attributes) {
        visit(attribute.name);
        visit(attribute.value);
    }
    for (XmlObject& child : children) {
        if (!child.ownsArena()) {
            child.visitUnownedTexts(visit);
        }
    }
}

void XmlObject::ownTexts() {
    if (ownsArena()) {
        return;  // everything below lies in arenas it owns
    }
    // The first pass adds up the borrowed texts and the second copies them, so the arena learns
    // the total before it is filled. When nothing is borrowed, no extras are made.
    size_t bytes = 0;
    visitUnownedTexts([&bytes](XmlText& text) {
        if (XmlTextStore::borrowed(text)) {
            bytes += XmlTextStore::arenaBytes(text);
        }
    });
    if (bytes == 0) {
        return;
    }
    XmlArena& arena = children.makeExtras().arena;
    arena.expect(bytes);
    visitUnownedTexts([&arena](XmlText& text) {
        if (XmlTextStore::borrowed(text)) {
            // The view keeps hold of the old bytes while copyInto() replaces the text that
            // referred to them.
            const std::string_view old = text;
            XmlTextStore::copyInto(text, arena, old);
        }
    });
}

// ---- texts and tags

bool XmlObject::hasTag(std::string_view tagName) const {
    return compareNoCase(name, tagName) == 0;
}

void XmlObject::setText(std::string_view newText) {
    value = newText;
}

// ---- attributes

std::string XmlObject::getAttribute(std::string_view attributeName,
                                    std::string_view defaultValue) const {
    const XmlAttribute* found = findIn(attributes, attributeName);
    // An attribute that is present but empty yields an empty text, not the default.
    return std::string(found != nullptr ? found->value.view() : defaultValue);
}

std::string XmlObject::getAttribute(std::string_view attributeName) const {
    return getAttribute(attributeName, {});
}

XmlAttribute* XmlObject::findAttribute(std::string_view attributeName) {
    return const_cast<XmlAttribute*>(findIn(attributes, attributeName));
}

const XmlAttribute* XmlObject::findAttribute(std::string_view attributeName) const {
    return findIn(attributes, attributeName);
}

// A null value is stored as an empty text; a string_view must not be built from a null pointer.
XmlAttribute& XmlObject::setAttribute(std::string_view attributeName, const char* attributeValue) {
    return setAttribute(attributeName,
                        attributeValue != nullptr ? std::string_view(attributeValue) : "");
}

XmlAttribute& XmlObject::setAttribute(std::string_view attributeName,
                                      std::string_view attributeValue) {
    // The value ends at the first byte that is not accepted: "ab", a byte 0x01 and "cd" are stored
    // as "ab".
    const std::string_view cut = acceptedValue(attributeValue);
    if (XmlAttribute* found = findAttribute(attributeName)) {
        // The name keeps its old spelling: setting "ID" on an element that has "id" changes only
        // the value.
        found->value = cut;
        return *found;
    }
    return attributes.emplace_back(attributeName, cut);
}

void XmlObject::removeAttribute(std::string_view attributeName) {
    // Removes every attribute of that name, duplicates included, whereas lookups and
    // setAttribute() reach just the first.
    attributes.eraseIf(
        [&](const XmlAttribute& a) { return compareNoCase(a.name, attributeName) == 0; });
    if (attributes.empty()) {
        attributes.clear();
    }
}

std::string XmlObject::getDeclarationAttribute(std::string_view attributeName,
                                               std::string_view defaultValue) const {
    const XmlAttribute* found = findIn(declaration(), attributeName);
    return std::string(found != nullptr ? found->value.view() : defaultValue);
}

void XmlObject::removeDeclarationAttribute(std::string_view attributeName) {
    // Goes to the extras directly, because declaration() would create them just to find nothing to
    // remove.
    if (XmlObjectExtras* own = extras()) {
        own->declaration.eraseIf(
            [&](const XmlAttribute& a) { return compareNoCase(a.name, attributeName) == 0; });
        if (own->declaration.empty()) {
            own->declaration.clear();
        }
    }
}

// ---- children

XmlObject& XmlObject::addChild(const XmlObject& child) {
    // Copy first: the child may be this element, a sibling or an ancestor.
    XmlObject copy(child);
    return addChild(std::move(copy));
}

XmlObject& XmlObject::addChild(XmlObject&& child) {
    child.ownTexts();
    // The content is lifted out before the list grows: the child may itself be in this list, and
    // growing could move it and leave the reference dangling. The source element remains where it
    // was, emptied.
    XmlObject taken;
    moveContent(child, taken);
    XmlObject& added = children.emplaceBack(this);
    moveContent(taken, added);
    added.settleBelowParent();
    return added;
}

// Clears declarations and stored depths through the whole subtree, so that every depth in it is
// derived from the new place.
void XmlObject::settleBelowParent() {
    if (XmlObjectExtras* own = extras()) {
        own->declaration.clear();
        own->depthSet = false;
    }
    for (XmlObject& child : children) {
        child.settleBelowParent();
    }
}

// Looks at direct children only, in document order. The pointers lead into the children's block
// and end when that list changes.
std::vector<XmlObject*> XmlObject::childrenNamed(std::string_view childName) {
    std::vector<XmlObject*> found;
    for (XmlObject& child : children) {
        if (child.hasTag(childName)) {
            found.push_back(&child);
        }
    }
    return found;
}

std::vector<const XmlObject*> XmlObject::childrenNamed(std::string_view childName) const {
    std::vector<const XmlObject*> found;
    for (const XmlObject& child : children) {
        if (child.hasTag(childName)) {
            found.push_back(&child);
        }
    }
    return found;
}

void XmlObject::addProperty(std::string_view propertyName, std::string_view caption,
                            std::string_view propertyValue, int kind) {
    XmlObject property = named(TagNames::property);
    property.setAttribute(TagNames::name, propertyName);
    property.setAttribute(TagNames::caption, caption);
    property.setAttribute(TagNames::value, propertyValue);
    // Kinds 1, 3 and 4 each add one marker attribute with the value "1"; any other kind, 2 for
    // instance, adds none.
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
    // The parent is set before its children, since setDepth() compares with the parent's depth.
    // With 4 here, the children get 5 and the grandchildren 6, which are the derived values, so
    // depths stored below are dropped.
    setDepth(newDepth);
    for (XmlObject& child : children) {
        child.renumber(newDepth + 1);
    }
}

// Restores the parent links of the whole subtree from the way the elements are held. Declarations
// below this element are cleared, its own is kept, and stored depths are left alone, unlike in
// settleBelowParent().
void XmlObject::relink() {
    for (XmlObject& child : children) {
        child.parent = this;
        if (XmlObjectExtras* own = child.extras()) {
            own->declaration.clear();
        }
        child.relink();
    }
}
