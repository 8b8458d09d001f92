/*
 * Stores attributes in one raw block that holds size and capacity, followed by the elements. Since
 * the block is plain memory, the code constructs and destroys elements by hand and keeps the
 * stored size equal to the number of live ones. Every added attribute goes through append(), which
 * grows the block when it is full. Public moves first give arena texts their own storage, while
 * takeBlock() hands over the block untouched.
 */
#include "xml/xml_attribute_list.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>
#include <stdexcept>

#include "xml/xml_block.h"

namespace {

// The header keeps size and capacity in 32 bits, so a longer list could not be recorded.
constexpr size_t kMostItems = std::numeric_limits<uint32_t>::max();

}  // namespace

XmlAttributeList::XmlAttributeList(std::initializer_list<XmlAttribute> items) {
    assignCopies(items.begin(), items.size());
}

XmlAttributeList::XmlAttributeList(const std::vector<XmlAttribute>& items) {
    assignCopies(items.data(), items.size());
}

XmlAttributeList::XmlAttributeList(const XmlAttributeList& other) {
    assignCopies(other.data(), other.size());
}

XmlAttributeList::XmlAttributeList(XmlAttributeList&& other) {
    // Done before the block changes hands, so that the new list may outlive the arena of the old
    // one. This may allocate, which is why the move is not noexcept.
    other.ownTexts();
    takeBlock(other);
}

XmlAttributeList& XmlAttributeList::operator=(const XmlAttributeList& other) {
    if (this != &other) {
        assignCopies(other.data(), other.size());
    }
    return *this;
}

XmlAttributeList& XmlAttributeList::operator=(XmlAttributeList&& other) {
    if (this != &other) {
        // Comes before clear(): if copying a text throws, this list still has its attributes.
        other.ownTexts();
        clear();
        takeBlock(other);
    }
    return *this;
}

XmlAttributeList& XmlAttributeList::operator=(std::initializer_list<XmlAttribute> items) {
    assignCopies(items.begin(), items.size());
    return *this;
}

XmlAttributeList& XmlAttributeList::operator=(const std::vector<XmlAttribute>& items) {
    assignCopies(items.data(), items.size());
    return *this;
}

void XmlAttributeList::assignCopies(const XmlAttribute* from, size_t count) {
    // Copies first: the source may be this list.
    XmlAttributeList copies;
    copies.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        // append() takes over the texts of what it is given, so it gets a copy and the source
        // stays intact.
        XmlAttribute copy(from[i]);
        copies.append(copy);
    }
    clear();
    takeBlock(copies);
}

// Overwrites block_ without freeing it, so this list must hold no block; the callers here have
// just cleared it or are constructing it.
void XmlAttributeList::takeBlock(XmlAttributeList& other) noexcept {
    block_ = other.block_;
    other.block_ = nullptr;
}

// Attributes move as their bytes: nothing else points into them.
void XmlAttributeList::reserve(size_t count) {
    if (count <= capacity()) {
        return;
    }
    if (count > kMostItems) {
        throw std::length_error("XmlAttributeList too long");
    }
    // Read before the block is resized, because a new block's header is not filled in yet; for an
    // empty list this is 0.
    const size_t size = this->size();
    // The block may move, which makes pointers and iterators into the list invalid.
    block_ = static_cast<Block*>(resizedBlock(block_, kHeader + count * sizeof(XmlAttribute)));
    block_->size = static_cast<uint32_t>(size);
    block_->capacity = static_cast<uint32_t>(count);
}

// The attribute must not be an element of this list, since growing may move the block under it;
// push_back() and emplace_back() pass a local object. Capacity goes 0, 4, 8, 16.
XmlAttribute& XmlAttributeList::append(XmlAttribute& attribute) {
    if (size() == capacity()) {
        reserve(std::max<size_t>(4, 2 * capacity()));
    }
    // The slot is raw memory, so an empty attribute is constructed there before texts are moved
    // into it. The size is raised last, when the element is complete.
    XmlAttribute* slot = new (items() + size()) XmlAttribute();
    XmlTextStore::relocate(slot->name, attribute.name);
    XmlTextStore::relocate(slot->value, attribute.value);
    ++block_->size;
    return *slot;
}

// Serves eraseIf(): removing B from A, B, C, D moves C from 2 to 1 and D from 3 to 2, and one
// pop_back() then drops the last slot. Before the first removal both positions are equal and
// nothing moves.
void XmlAttributeList::moveWithin(size_t to, size_t from) {
    if (to == from) {
        return;
    }
    XmlAttribute& target = items()[to];
    XmlAttribute& source = items()[from];
    XmlTextStore::relocate(target.name, source.name);
    XmlTextStore::relocate(target.value, source.value);
}

// Needs a nonempty list. The block and its capacity stay for later additions.
void XmlAttributeList::pop_back() {
    items()[size() - 1].~XmlAttribute();
    --block_->size;
}

void XmlAttributeList::clear() {
    if (block_ == nullptr) {
        return;
    }
    // std::free() runs no destructors, so each attribute is destroyed first.
    for (XmlAttribute& attribute : *this) {
        attribute.~XmlAttribute();
    }
    std::free(block_);
    block_ = nullptr;
}

void XmlAttributeList::ownTexts() {
    for (XmlAttribute& attribute : *this) {
        // Only texts that live in an arena are copied; the others already have their own storage.
        if (XmlTextStore::borrowed(attribute.name)) {
            attribute.name = XmlText(attribute.name.view());
        }
        if (XmlTextStore::borrowed(attribute.value)) {
            attribute.value = XmlText(attribute.value.view());
        }
    }
}
