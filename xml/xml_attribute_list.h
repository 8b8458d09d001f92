#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "xml/xml_attribute.h"

// The attributes of an element (or its declaration), in document order: one pointer while
// empty, then one block that holds the count and the attributes themselves. Reads and changes
// like a std::vector; moving a list out of a document gives its texts storage of their own.
class XmlAttributeList {
  public:
    using value_type = XmlAttribute;
    using size_type = size_t;
    using iterator = XmlAttribute*;
    using const_iterator = const XmlAttribute*;
    using reference = XmlAttribute&;
    using const_reference = const XmlAttribute&;

    XmlAttributeList() noexcept = default;
    XmlAttributeList(std::initializer_list<XmlAttribute> items);
    XmlAttributeList(const std::vector<XmlAttribute>& items);
    XmlAttributeList(const XmlAttributeList& other);
    XmlAttributeList(XmlAttributeList&& other);
    XmlAttributeList& operator=(const XmlAttributeList& other);
    XmlAttributeList& operator=(XmlAttributeList&& other);
    XmlAttributeList& operator=(std::initializer_list<XmlAttribute> items);
    XmlAttributeList& operator=(const std::vector<XmlAttribute>& items);
    ~XmlAttributeList() { clear(); }

    size_t size() const { return block_ == nullptr ? 0 : block_->size; }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return block_ == nullptr ? 0 : block_->capacity; }
    XmlAttribute* data() { return items(); }
    const XmlAttribute* data() const { return items(); }
    XmlAttribute* begin() { return items(); }
    XmlAttribute* end() { return items() + size(); }
    const XmlAttribute* begin() const { return items(); }
    const XmlAttribute* end() const { return items() + size(); }
    XmlAttribute& operator[](size_t at) { return items()[at]; }
    const XmlAttribute& operator[](size_t at) const { return items()[at]; }
    XmlAttribute& front() { return items()[0]; }
    const XmlAttribute& front() const { return items()[0]; }
    XmlAttribute& back() { return items()[size() - 1]; }
    const XmlAttribute& back() const { return items()[size() - 1]; }

    void reserve(size_t count);
    void push_back(XmlAttribute attribute) { append(attribute); }
    template <class... Args>
    XmlAttribute& emplace_back(Args&&... args) {
        XmlAttribute made(std::forward<Args>(args)...);
        return append(made);
    }
    void pop_back();
    void clear();
    // Removes every attribute for which `doomed` holds, keeping the order of the others.
    template <class Predicate>
    void eraseIf(Predicate doomed) {
        size_t kept = 0;
        for (size_t i = 0; i < size(); ++i) {
            if (!doomed(items()[i])) {
                moveWithin(kept++, i);
            }
        }
        while (size() > kept) {
            pop_back();
        }
    }
    std::vector<XmlAttribute> toVector() const { return {begin(), end()}; }

  private:
    friend class XmlObject;
    friend class XmlParser;

    struct Block {
        uint32_t size;
        uint32_t capacity;
    };
    // The attributes follow the block's header.
    static constexpr size_t kHeader = 8;

    XmlAttribute* items() const {
        return block_ == nullptr
                   ? nullptr
                   : reinterpret_cast<XmlAttribute*>(reinterpret_cast<char*>(block_) + kHeader);
    }
    // Takes `attribute` over (its texts as they are) as the new last one.
    XmlAttribute& append(XmlAttribute& attribute);
    void moveWithin(size_t to, size_t from);
    void assignCopies(const XmlAttribute* from, size_t count);
    // Takes `other`'s block as it is (inside one document: arena texts stay valid).
    void takeBlock(XmlAttributeList& other) noexcept;
    // Gives every text that lives in an arena storage of its own.
    void ownTexts();

    Block* block_ = nullptr;
};
