#pragma once

#include <cstdint>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "persist/persistent.h"
#include "persist/ptstream.h"
#include "persist/stream_proxy.h"

// Small persistent classes that exercise every kind of field the streams know.

// Copy-assigns a same-class object the way every library class does.
template <class T>
Persistent* assignSameClass(T& self, const Persistent& other) {
    if (&other != &self && typeid(other) == typeid(self)) {
        self = static_cast<const T&>(other);
    }
    return &self;
}

class Holder;

// Held by value; no references.
class Value : public Persistent {
  public:
    std::string text;
    int32_t number = 0;

    Value() = default;
    Value(std::string t, int32_t n) : text(std::move(t)), number(n) {}
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override { return assignSameClass(*this, other); }
    std::string streamableName() const override { return "PersistValue"; }
    Persistent* clone() const override { return new Value(*this); }
};

// A value of a derived class: fits a Value pointer, but is not a Value.
class SpecialValue : public Value {
  public:
    std::string streamableName() const override { return "PersistSpecialValue"; }
    Persistent* clone() const override { return new SpecialValue(*this); }
};

// Reached through pointers; refers back to its holder and to another item.
class Item : public Persistent {
  public:
    std::string name;
    bool flag = false;
    int32_t number = 0;
    Holder* holder = nullptr;  // reference
    Item* buddy = nullptr;     // reference

    Item() = default;
    explicit Item(std::string n) : name(std::move(n)) {}
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override { return assignSameClass(*this, other); }
    std::string streamableName() const override { return "PersistItem"; }
    Persistent* clone() const override { return new Item(*this); }
};

// Owns a list of items, holds values by value, refers to one of its items.
class Holder : public Persistent {
  public:
    std::string label;
    std::vector<Item*> items;  // owned
    std::vector<Value> values;
    Item* favourite = nullptr;  // reference

    Holder() = default;
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;
    ~Holder() override;
    Item* add(const std::string& name);
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "PersistHolder"; }
    Persistent* clone() const override { return nullptr; }
};

struct ItemNameLess {
    bool operator()(const Item* a, const Item* b) const { return a->name < b->name; }
};

// Laid out like the library's component: an owned set, then a name. Registered under the
// component's class name so that state files look like the real ones.
class StandInComponent : public Persistent {
  public:
    std::set<Item*, ItemNameLess> items;  // owned
    std::string name;

    StandInComponent() = default;
    StandInComponent(const StandInComponent&) = delete;
    StandInComponent& operator=(const StandInComponent&) = delete;
    ~StandInComponent() override;
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "MouseTestComponent"; }
    Persistent* clone() const override { return nullptr; }
};

// Writes the stand-in's layout from a list, so that a file can hold two items of one name.
class ListedComponent : public Persistent {
  public:
    std::vector<Item*> items;  // owned
    std::string name;

    ListedComponent() = default;
    ListedComponent(const ListedComponent&) = delete;
    ListedComponent& operator=(const ListedComponent&) = delete;
    ~ListedComponent() override;
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "MouseTestComponent"; }
    Persistent* clone() const override { return nullptr; }
};

// A value first met through references, then by value.
class Rehomer : public Persistent {
  public:
    Value* early = nullptr;  // reference
    Value later;
    Value* again = nullptr;  // reference

    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "PersistRehomer"; }
    Persistent* clone() const override { return nullptr; }
};

// Owns a value through a pointer and holds one by value; the writer can make them the same.
class OwningHolder : public Persistent {
  public:
    Value* owned = nullptr;  // owned
    Value later;

    OwningHolder() = default;
    OwningHolder(const OwningHolder&) = delete;
    OwningHolder& operator=(const OwningHolder&) = delete;
    ~OwningHolder() override { delete owned; }
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "PersistOwningHolder"; }
    Persistent* clone() const override { return nullptr; }
};

// Holds a proxy by value and a reference that may resolve to it.
class ProxyHolder : public Persistent {
  public:
    StreamProxy proxy;
    Persistent* reference = nullptr;

    explicit ProxyHolder(bool withOwner) {
        if (withOwner) {
            proxy.proxyOwner = this;
        }
    }
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "PersistProxyHolder"; }
    Persistent* clone() const override { return nullptr; }
};

// Fails while it is written.
class FailingWriter : public Persistent {
  public:
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent&) override { return nullptr; }
    std::string streamableName() const override { return "PersistFailing"; }
    Persistent* clone() const override { return nullptr; }
};

// Registers the classes above and XmlObject/XmlAttribute (idempotent).
void registerTestClasses();

// Byte strings of the stream encoding, for building expected files and damaged inputs.
namespace wire {
std::string u8(uint8_t value);
std::string u32(uint32_t value);
std::string u64(uint64_t value);
std::string text(const std::string& value);
}  // namespace wire

// Writes `root` as one object pointer into a byte string.
std::string writeToBytes(const Persistent* root);

// Reads one owned object pointer from `bytes`, checks ownership, and answers the object
// (owned by the caller) or throws.
Persistent* readFromBytes(const std::string& bytes);

// The text of the std::runtime_error that reading `bytes` raises, or "" when it succeeds.
std::string readError(const std::string& bytes);
