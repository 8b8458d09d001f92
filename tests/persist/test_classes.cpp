/*
 * Gives the test classes their stream bodies and supplies the helpers that turn objects into bytes
 * and back. One stream() serves both directions: the writing flag is handed to each field helper,
 * so the order of the calls is the file layout and a reordering breaks the byte strings in the
 * tests. Reading through a pointer also needs registerTestClasses() to have run, as it finds the
 * factories by class name.
 */
#include "test_classes.h"

#include <stdexcept>

#include "persist/class_registry.h"
#include "xml/xml_object.h"

void Value::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, text);
    streamInt32(s, writing, number);
}

void Item::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamBool(s, writing, flag);
    streamInt32(s, writing, number);
    // Both are plain references: an item does not delete its holder or buddy, so neither may be
    // streamed as owned.
    streamPointer(s, writing, holder);
    streamPointer(s, writing, buddy);
}

Holder::~Holder() {
    // Also frees the items of a holder whose reading failed half way. The favourite is not
    // deleted, as it is only a reference.
    for (Item* item : items) {
        delete item;
    }
}

Item* Holder::add(const std::string& name) {
    Item* item = new Item(name);
    item->holder = this;
    // The vector stores pointers, so the returned item stays where it is when the list grows.
    items.push_back(item);
    return item;
}

void Holder::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, label);
    streamPointerList(s, writing, items);
    streamValueList(s, writing, values);
    // Comes after the list, so a favourite from the list is written as a back-reference.
    streamPointer(s, writing, favourite);
}

StandInComponent::~StandInComponent() {
    for (Item* item : items) {
        delete item;
    }
}

void StandInComponent::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamPointerList(s, writing, items);
    streamText(s, writing, name);
}

ListedComponent::~ListedComponent() {
    for (Item* item : items) {
        delete item;
    }
}

void ListedComponent::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    // Has to keep the same field order as StandInComponent, which reads these bytes.
    streamPointerList(s, writing, items);
    streamText(s, writing, name);
}

void Rehomer::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    // The reference comes first on purpose, so that the value is met through a pointer before its
    // by-value place.
    streamPointer(s, writing, early);
    streamObject(s, writing, later);
    streamPointer(s, writing, again);
}

void OwningHolder::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamOwnedPointer(s, writing, owned);
    streamObject(s, writing, later);
}

void ProxyHolder::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamObject(s, writing, proxy);
    streamPointer(s, writing, reference);
}

void FailingWriter::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    std::string text = "written before the failure";
    streamText(s, writing, text);
    // Throws after one text has gone out, so the output is already partly written.
    throw std::runtime_error("writer failed");
}

void registerTestClasses() {
    registerClass("PersistValue", &buildPersistent<Value>);
    registerClass("PersistSpecialValue", &buildPersistent<SpecialValue>);
    registerClass("PersistItem", &buildPersistent<Item>);
    registerClass("PersistHolder", &buildPersistent<Holder>);
    registerClass("MouseTestComponent", &buildPersistent<StandInComponent>);
    registerClass("PersistRehomer", &buildPersistent<Rehomer>);
    registerClass("PersistOwningHolder", &buildPersistent<OwningHolder>);
    registerClass("PersistProxyHolder", []() -> Persistent* { return new ProxyHolder(true); });
    // ProxyHolder has no default constructor, hence the lambdas. The variant without an owner has
    // a name that streamableName() never gives, so only hand-made bytes reach it.
    registerClass("PersistOrphanProxyHolder",
                  []() -> Persistent* { return new ProxyHolder(false); });
    registerClass("XmlAttribute", &buildPersistent<XmlAttribute>);
    registerClass("XmlObject", &buildPersistent<XmlObject>);
}

namespace wire {

std::string u8(uint8_t value) {
    return std::string(1, static_cast<char>(value));
}

std::string u32(uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        // Shifts the value instead of copying its memory, so the bytes do not depend on the host:
        // 0x01020304 gives 04 03 02 01.
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string u64(uint64_t value) {
    std::string bytes;
    for (int i = 0; i < 8; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return bytes;
}

std::string text(const std::string& value) {
    return u32(static_cast<uint32_t>(value.size())) + value;
}

}  // namespace wire

std::string writeToBytes(const Persistent* root) {
    std::ostringstream out;
    {
        optstream stream(out);
        stream.writePointer(root);
    }
    return out.str();
}

Persistent* readFromBytes(const std::string& bytes) {
    std::istringstream source(bytes);
    iptstream in(source);
    Persistent* root = nullptr;
    try {
        in.readPointer(root, true);
        in.finish();
    } catch (...) {
        // The root may already be set when a field or finish() fails, and the caller never
        // receives it, so it is freed here. Deleting null does nothing.
        delete root;
        throw;
    }
    return root;
}

std::string readError(const std::string& bytes) {
    try {
        delete readFromBytes(bytes);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}
