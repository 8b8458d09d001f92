#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "persist/persistent.h"

// Persistence streams. Every class writes and reads its fields in one stream() with the free
// functions at the end of this header, one line per field, base class first:
//
//   void MyDevice::stream(ptstream& s, bool writing, uint32_t version) {
//       Device::stream(s, writing, version);       // the direct base first, if any
//       streamText(s, writing, name);
//       streamPointer(s, writing, owner);           // a reference, never owned
//       streamPointerList(s, writing, tests);       // owned objects (std::vector<T*> or std::set)
//       streamValueList(s, writing, interfaces);    // objects held by value
//   }
//
// Pointer and value fields must be read straight into their final place (the member itself),
// never into a local that is copied afterwards: the input stream remembers where they are.

// Common base of the two streams.
class ptstream {
  public:
    virtual ~ptstream() = default;
};

// One object of a stream's index. The input stream also keeps who holds the object and which
// pointer variables refer to it, so that it can re-point them and never hand out a dangling one.
class indexed_pointer {
  public:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    indexed_pointer() = default;
    indexed_pointer(Persistent* indexedObject, uint32_t number)
        : object(indexedObject), index(number) {}
    virtual ~indexed_pointer() = default;

    Persistent* object = nullptr;        // not owned by the entry
    uint32_t index = 0;                  // number in the stream, in order of first appearance
    std::vector<std::size_t> referrers;  // input: pointer variables known to refer to it
    bool created = false;                // input: built by the stream from a class name
    bool claimed = false;       // input: an owner holds it (always so for objects read by value)
    bool reading = false;       // input: its fields are being read
    std::size_t owner = kNone;  // input: entry of the object holding it; kNone: the caller
};

// Writes objects to a binary file (or any std::ostream). Writing reports nothing by itself;
// flush() tells whether every byte so far reached the file.
class optstream : public ptstream {
  public:
    explicit optstream(const std::string& fileName);
    explicit optstream(std::ostream& sink);
    ~optstream() override;
    optstream(const optstream&) = delete;
    optstream& operator=(const optstream&) = delete;

    bool isOpen() const;
    // Flushes and answers whether the stream is still good (nothing was lost so far).
    bool flush();
    // Flushes and closes an own file; answers like flush().
    bool close();

    void writeString(const std::string& text);
    void writeInt32(int32_t value);
    void writeUInt32(uint32_t value);
    void writeBool(bool value);
    void writeCount(uint64_t count);
    void writeByte(uint8_t value);

    // An object held by value: tag 2 (first time) or a back-reference.
    void writeObject(const Persistent& object);
    // An object pointer: tag 0 (none), 3 (first time, with class name) or a back-reference.
    void writePointer(const Persistent* object);

  private:
    void writeBytes(const void* bytes, std::size_t size);
    // Adds the object and answers its number, or answers false with the existing number.
    bool enter(const Persistent* object, uint32_t& number);

    std::ofstream file_;
    std::ostream* out_;
    std::map<const Persistent*, indexed_pointer> index_;  // by object address
};

// Reads objects from a binary file (or any seekable std::istream). Every read is bounded by
// the bytes left; any fault raises std::runtime_error and reading stops. Objects that the
// stream built and that ended up without owner are destroyed with the stream.
class iptstream : public ptstream {
  public:
    // Bytes an object needs at the least in the stream (a back-reference: tag and number).
    static constexpr uint64_t kMinimumObjectBytes = 5;
    // Deepest nesting of objects being read inside one another.
    static constexpr std::size_t kMaximumNesting = 1000;

    explicit iptstream(const std::string& fileName);
    explicit iptstream(std::istream& source);
    ~iptstream() override;
    iptstream(const iptstream&) = delete;
    iptstream& operator=(const iptstream&) = delete;

    bool isOpen() const;
    uint64_t remaining() const { return remaining_; }

    void readString(std::string& text);
    void readInt32(int32_t& value);
    void readUInt32(uint32_t& value);
    void readBool(bool& value);
    uint8_t readByte();
    // An element count; fails when `minimumElementBytes` per element would not fit in the rest.
    uint64_t readCount(uint64_t minimumElementBytes = 1);

    // Fills an existing object (tags 2 and 1).
    template <class T>
    void readObject(T& object) {
        static_assert(std::is_base_of_v<Persistent, T>);
        readObjectCore(object);
    }

    // Sets a pointer variable (tags 0, 3 and 1); an object of a class that does not fit the
    // variable is an error. With `owned` the variable's holder owns what it gets: a new object,
    // none, or a back-reference to a complete object that nothing owns yet (one met first
    // through a reference); otherwise the variable is a mere reference that the stream
    // re-points should the object move.
    template <class T>
    void readPointer(T*& variable, bool owned = false) {
        static_assert(std::is_base_of_v<Persistent, T>);
        readPointerCore(&variable, &setPointer<T>, owned);
    }

    // The class named by an object pointer written in full (tag 3), read without building the
    // object; empty for the other tags. Raises std::runtime_error where the bytes end early.
    std::string readPointerClassName();

    // Checks, after the last object is read, that no reference read from the stream points at
    // an object that nothing owns (which the stream would destroy); raises std::runtime_error.
    void finish();

    // An owned object read into a pointer that its holder did not keep (a duplicate in a set):
    // the stream destroys it at the end.
    void disown(const Persistent* object);

    // A contiguous block of objects read earlier moved from `from` to `to` (a growing vector):
    // index entries and remembered pointer variables inside it follow.
    void relocate(const void* from, std::size_t bytes, const void* to);

    using PointerSetter = bool (*)(void* variable, Persistent* object);

  private:
    struct Referrer {
        void* variable;
        PointerSetter set;
        std::size_t holder;  // entry whose fields hold the variable; none: the caller
        std::size_t target;  // entry it refers to
    };

    template <class T>
    static bool setPointer(void* variable, Persistent* object) {
        T* typed = nullptr;
        if (object != nullptr) {
            typed = dynamic_cast<T*>(object);
            if (typed == nullptr) {
                return false;
            }
        }
        *static_cast<T**>(variable) = typed;
        return true;
    }

    void readBytes(void* bytes, std::size_t size);
    void readPointerCore(void* variable, PointerSetter set, bool owned);
    void readObjectCore(Persistent& object);
    void claimByBackReference(void* variable, PointerSetter set, std::size_t entry);
    std::size_t findEntry(uint32_t number) const;
    std::size_t addEntry(Persistent* object, uint32_t number, bool created, bool claimed);
    void readFields(std::size_t entry);
    void remember(void* variable, PointerSetter set, std::size_t target);
    void forget(const void* variable);
    std::size_t holder() const;

    void measure();
    void replaceByValue(std::size_t entry, Persistent& object);

    std::ifstream file_;
    std::istream* in_;
    uint64_t remaining_ = 0;
    bool open_ = false;
    // Every object met, in order of appearance (an object replaced by value keeps its entry,
    // no longer indexed, so that what it owned is known to have no owner any more).
    std::vector<indexed_pointer> entries_;
    std::map<uint32_t, std::size_t> byNumber_;
    std::map<std::uintptr_t, std::size_t> byAddress_;
    std::vector<Referrer> referrers_;
    std::map<std::uintptr_t, std::size_t> byVariable_;
    std::vector<std::size_t> reading_;  // entries whose fields are being read, innermost last
};

// The concrete stream behind `s` for the direction asked; a mismatch is a programming error
// (std::logic_error).
optstream& outputOf(ptstream& s);
iptstream& inputOf(ptstream& s);

// One line per field in stream().
void streamText(ptstream& s, bool writing, std::string& text);
void streamInt32(ptstream& s, bool writing, int32_t& value);
void streamUInt32(ptstream& s, bool writing, uint32_t& value);
void streamBool(ptstream& s, bool writing, bool& value);
void streamBool(ptstream& s, bool writing, std::atomic<bool>& value);
// Reading: bounded by the bytes left (at least one per element).
void streamCount(ptstream& s, bool writing, uint64_t& count);
void streamTextList(ptstream& s, bool writing, std::vector<std::string>& list);

// A 32-bit enumeration field.
template <class E>
requires std::is_enum_v<E>
void streamEnum32(ptstream& s, bool writing, E& value) {
    int32_t raw = static_cast<int32_t>(value);
    streamInt32(s, writing, raw);
    if (!writing) {
        value = static_cast<E>(raw);
    }
}

// A pointer that refers to an object owned elsewhere (a test's device, an element's parent).
template <class T>
void streamPointer(ptstream& s, bool writing, T*& pointer) {
    if (writing) {
        outputOf(s).writePointer(pointer);
    } else {
        inputOf(s).readPointer(pointer, false);
    }
}

// A pointer whose object the holder owns and destroys.
template <class T>
void streamOwnedPointer(ptstream& s, bool writing, T*& pointer) {
    if (writing) {
        outputOf(s).writePointer(pointer);
    } else {
        inputOf(s).readPointer(pointer, true);
    }
}

// An object held by value (a member).
template <class T>
void streamObject(ptstream& s, bool writing, T& object) {
    if (writing) {
        outputOf(s).writeObject(object);
    } else {
        inputOf(s).readObject(object);
    }
}

namespace persist_detail {
template <class C>
concept Contiguous = requires(C c) {
    c.data();
    c.reserve(std::size_t{});
};
}  // namespace persist_detail

// A list of objects held by value (std::vector, std::deque, std::list...): count, then each
// element. Reading appends default elements and fills them in place. An element type whose
// move may throw (so that a growing vector copies) must not hold, below its own fields, other
// objects read from the stream.
template <class Container>
void streamValueList(ptstream& s, bool writing, Container& list) {
    using T = typename Container::value_type;
    static_assert(std::is_base_of_v<Persistent, T>);
    if (writing) {
        optstream& out = outputOf(s);
        out.writeCount(list.size());
        for (const T& element : list) {
            out.writeObject(element);
        }
        return;
    }
    iptstream& in = inputOf(s);
    const uint64_t count = in.readCount(iptstream::kMinimumObjectBytes);
    for (uint64_t i = 0; i < count; ++i) {
        if constexpr (persist_detail::Contiguous<Container>) {
            // Growing moves (or copies) the elements read so far: the stream follows them.
            const T* before = list.data();
            const std::size_t size = list.size();
            list.emplace_back();
            if (size > 0 && list.data() != before) {
                in.relocate(before, size * sizeof(T), list.data());
            }
        } else {
            list.emplace_back();
        }
        in.readObject(list.back());
    }
}

// A list of owned objects: count, then each as an object pointer. Reading leaves out null
// elements: the lists hold objects only, and their users never expect a hole.
template <class T>
void streamPointerList(ptstream& s, bool writing, std::vector<T*>& list) {
    if (writing) {
        optstream& out = outputOf(s);
        out.writeCount(list.size());
        for (T* element : list) {
            out.writePointer(element);
        }
        return;
    }
    iptstream& in = inputOf(s);
    const uint64_t count = in.readCount(1);
    for (uint64_t i = 0; i < count; ++i) {
        list.push_back(nullptr);
        in.readPointer(list.back(), true);
        if (list.back() == nullptr) {
            list.pop_back();
        }
    }
}

// A set of owned objects, in the set's order. Reading inserts each object; one the set
// refuses (an equal key is there already) is destroyed by the stream.
template <class T, class Compare, class Allocator>
void streamPointerList(ptstream& s, bool writing, std::set<T*, Compare, Allocator>& set) {
    if (writing) {
        optstream& out = outputOf(s);
        out.writeCount(set.size());
        for (T* element : set) {
            out.writePointer(element);
        }
        return;
    }
    iptstream& in = inputOf(s);
    const uint64_t count = in.readCount(1);
    for (uint64_t i = 0; i < count; ++i) {
        T* element = nullptr;
        try {
            in.readPointer(element, true);
        } catch (...) {
            in.disown(element);
            throw;
        }
        if (element == nullptr || !set.insert(element).second) {
            in.disown(element);
        }
    }
}
