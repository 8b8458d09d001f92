#include "persist/ptstream.h"

#include <istream>
#include <ostream>
#include <stdexcept>
#include <typeinfo>

#include "persist/class_registry.h"
#include "persist/stream_proxy.h"
#include "platform/utf8_path.h"

namespace {

constexpr uint8_t kTagNull = 0;
constexpr uint8_t kTagBackReference = 1;
constexpr uint8_t kTagValue = 2;
constexpr uint8_t kTagPointer = 3;

[[noreturn]] void fail(const std::string& text) {
    throw std::runtime_error(text);
}

std::uintptr_t addressOf(const void* pointer) {
    return reinterpret_cast<std::uintptr_t>(pointer);
}

}  // namespace

// ---- optstream

optstream::optstream(const std::string& fileName)
    : file_(utf8Path(fileName), std::ios::out | std::ios::binary | std::ios::trunc), out_(&file_) {}

optstream::optstream(std::ostream& sink) : out_(&sink) {}

optstream::~optstream() = default;

bool optstream::isOpen() const {
    return out_ != &file_ || file_.is_open();
}

bool optstream::flush() {
    out_->flush();
    return isOpen() && out_->good();
}

bool optstream::close() {
    // The caller's sink is flushed but left open. Once the stream's own file is closed, a second
    // call returns false, because isOpen() then fails.
    const bool good = flush();
    if (out_ != &file_ || !file_.is_open()) {
        return good;
    }
    file_.close();
    return good && !file_.fail();
}

void optstream::writeBytes(const void* bytes, std::size_t size) {
    // Errors are not checked here. The sink keeps its failed state, so flush() and close() report
    // them.
    out_->write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void optstream::writeByte(uint8_t value) {
    writeBytes(&value, 1);
}

void optstream::writeUInt32(uint32_t value) {
    // Low byte first whatever the machine: 0x01020304 is written as 04 03 02 01.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    writeBytes(bytes, sizeof bytes);
}

void optstream::writeInt32(int32_t value) {
    writeUInt32(static_cast<uint32_t>(value));
}

void optstream::writeBool(bool value) {
    writeByte(value ? 1 : 0);
}

void optstream::writeCount(uint64_t count) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) {
        bytes[i] = static_cast<uint8_t>(count >> (8 * i));
    }
    writeBytes(bytes, sizeof bytes);
}

void optstream::writeString(const std::string& text) {
    writeUInt32(static_cast<uint32_t>(text.size()));
    writeBytes(text.data(), text.size());
}

bool optstream::enter(const Persistent* object, uint32_t& number) {
    // The number is the count of objects met before, so numbers run 0, 1, 2. An address already in
    // the index keeps its first number. Objects must therefore stay alive and in place while the
    // stream is in use, or a new object at an old address would be written as a reference to the
    // former one.
    const auto next = static_cast<uint32_t>(index_.size());
    const auto [at, added] = index_.try_emplace(object, const_cast<Persistent*>(object), next);
    number = at->second.index;
    return added;
}

void optstream::writeObject(const Persistent& object) {
    uint32_t number = 0;
    if (!enter(&object, number)) {
        writeByte(kTagBackReference);
        writeUInt32(number);
        return;
    }
    writeByte(kTagValue);
    writeUInt32(number);
    writeUInt32(object.streamVersion());
    // Writing leaves the object as it is; stream() serves both directions.
    const_cast<Persistent&>(object).stream(*this, true, 0);
}

void optstream::writePointer(const Persistent* object) {
    if (object == nullptr) {
        writeByte(kTagNull);
        return;
    }
    uint32_t number = 0;
    if (!enter(object, number)) {
        writeByte(kTagBackReference);
        writeUInt32(number);
        return;
    }
    writeByte(kTagPointer);
    writeUInt32(number);
    writeString(object->streamableName());
    writeUInt32(object->streamVersion());
    const_cast<Persistent*>(object)->stream(*this, true, 0);
}

// ---- iptstream: bytes

iptstream::iptstream(const std::string& fileName)
    : file_(utf8Path(fileName), std::ios::in | std::ios::binary), in_(&file_) {
    measure();
}

iptstream::iptstream(std::istream& source) : in_(&source) {
    measure();
}

// Finds how many bytes are left from the current position, the bound that later length and count
// checks use. open_ is set only at the end, so a source that cannot seek stays closed and the
// first read from it fails.
void iptstream::measure() {
    if (in_ == &file_ && !file_.is_open()) {
        return;
    }
    if (!in_->good()) {
        return;
    }
    const std::istream::pos_type start = in_->tellg();
    in_->seekg(0, std::ios::end);
    const std::istream::pos_type end = in_->tellg();
    in_->seekg(start);
    if (start == std::istream::pos_type(-1) || end == std::istream::pos_type(-1) || end < start ||
        !in_->good()) {
        in_->clear();
        return;
    }
    remaining_ = static_cast<uint64_t>(end - start);
    open_ = true;
}

iptstream::~iptstream() {
    // What the stream built and nobody took over (or took back) is the stream's to destroy.
    for (indexed_pointer& entry : entries_) {
        // Objects read by value have created false and are not deleted here. One replaced by
        // replaceByValue() is still created and unclaimed, so it is destroyed now.
        if (entry.created && !entry.claimed) {
            delete entry.object;
        }
    }
}

bool iptstream::isOpen() const {
    return open_;
}

void iptstream::readBytes(void* bytes, std::size_t size) {
    if (!open_) {
        fail("Persistence stream could not be opened");
    }
    if (size > remaining_) {
        fail("Persistence stream ends early");
    }
    in_->read(static_cast<char*>(bytes), static_cast<std::streamsize>(size));
    if (static_cast<std::size_t>(in_->gcount()) != size) {
        fail("Persistence stream ends early");
    }
    remaining_ -= size;
}

uint8_t iptstream::readByte() {
    uint8_t value = 0;
    readBytes(&value, 1);
    return value;
}

void iptstream::readUInt32(uint32_t& value) {
    uint8_t bytes[4];
    readBytes(bytes, sizeof bytes);
    value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
            static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void iptstream::readInt32(int32_t& value) {
    uint32_t raw = 0;
    readUInt32(raw);
    value = static_cast<int32_t>(raw);
}

void iptstream::readBool(bool& value) {
    value = readByte() != 0;
}

uint64_t iptstream::readCount(uint64_t minimumElementBytes) {
    uint8_t bytes[8];
    readBytes(bytes, sizeof bytes);
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i) {
        count = count << 8 | bytes[i];
    }
    if (minimumElementBytes == 0) {
        minimumElementBytes = 1;
    }
    // Division avoids the overflow that count times element size could have, which is why a
    // minimum of 0 was raised to 1. With 20 bytes left and at least 4 per element, 5 passes and 6
    // fails, before the caller loops over the count.
    if (count > remaining_ / minimumElementBytes) {
        fail("Element count exceeds the persistence stream");
    }
    return count;
}

void iptstream::readString(std::string& text) {
    uint32_t length = 0;
    readUInt32(length);
    // Checked before the buffer is made, so a damaged length cannot claim more memory than the
    // stream has bytes. The local string leaves text unchanged if the read fails.
    if (length > remaining_) {
        fail("Text length exceeds the persistence stream");
    }
    std::string read(length, '\0');
    readBytes(read.data(), read.size());
    text = std::move(read);
}

// ---- iptstream: the index

std::size_t iptstream::holder() const {
    return reading_.empty() ? indexed_pointer::kNone : reading_.back();
}

std::size_t iptstream::findEntry(uint32_t number) const {
    const auto found = byNumber_.find(number);
    return found == byNumber_.end() ? indexed_pointer::kNone : found->second;
}

std::size_t iptstream::addEntry(Persistent* object, uint32_t number, bool created, bool claimed) {
    if (byNumber_.count(number) != 0) {
        fail("Index number used twice in the persistence stream");
    }
    if (byAddress_.count(addressOf(object)) != 0) {
        fail("Object read twice from the persistence stream");
    }
    const std::size_t entry = entries_.size();
    indexed_pointer& added = entries_.emplace_back(object, number);
    added.created = created;
    added.claimed = claimed;
    added.owner = holder();
    byNumber_.emplace(number, entry);
    byAddress_.emplace(addressOf(object), entry);
    return entry;
}

void iptstream::readFields(std::size_t entry) {
    if (reading_.size() >= kMaximumNesting) {
        fail("Objects nested too deeply in the persistence stream");
    }
    uint32_t version = 0;
    readUInt32(version);
    Persistent* object = entries_[entry].object;
    entries_[entry].reading = true;
    reading_.push_back(entry);
    object->stream(*this, false, version);
    reading_.pop_back();
    entries_[entry].reading = false;
}

void iptstream::remember(void* variable, PointerSetter set, std::size_t target) {
    // A variable has at most one live record, so reading into it again replaces the old one. The
    // holder is kept for finish(), which ignores pointers whose holder is not owned.
    forget(variable);
    const std::size_t id = referrers_.size();
    referrers_.push_back(Referrer{variable, set, holder(), target});
    entries_[target].referrers.push_back(id);
    byVariable_[addressOf(variable)] = id;
}

void iptstream::forget(const void* variable) {
    const auto found = byVariable_.find(addressOf(variable));
    if (found != byVariable_.end()) {
        referrers_[found->second].target = indexed_pointer::kNone;
        byVariable_.erase(found);
    }
}

std::string iptstream::readPointerClassName() {
    if (readByte() != kTagPointer) {
        return {};
    }
    uint32_t number = 0;
    readUInt32(number);
    std::string className;
    readString(className);
    return className;
}

void iptstream::readPointerCore(void* variable, PointerSetter set, bool owned) {
    const uint8_t tag = readByte();
    if (tag == kTagNull) {
        forget(variable);
        set(variable, nullptr);
        return;
    }
    if (tag == kTagBackReference) {
        uint32_t number = 0;
        readUInt32(number);
        const std::size_t entry = findEntry(number);
        if (entry == indexed_pointer::kNone) {
            fail("Indexed object not found.");
        }
        if (owned) {
            claimByBackReference(variable, set, entry);
            return;
        }
        Persistent* object = entries_[entry].object;
        bool proxied = false;
        if (const auto* proxy = dynamic_cast<const StreamProxy*>(object)) {
            if (proxy->proxyOwner == nullptr) {
                fail("PersistentByProxy proxyOwner is NULL");
            }
            object = proxy->proxyOwner;
            proxied = true;
        }
        if (!set(variable, object)) {
            fail("Indexed object does not fit the pointer it is read into");
        }
        if (proxied) {
            forget(variable);
        } else {
            remember(variable, set, entry);
        }
        return;
    }
    if (tag != kTagPointer) {
        fail("Invalid byte value");
    }
    uint32_t number = 0;
    readUInt32(number);
    std::string className;
    readString(className);
    const Builder builder = findBuilder(className);
    if (builder == nullptr) {
        fail("Attempting to stream unregistered class: " + className);
    }
    if (byNumber_.count(number) != 0) {
        fail("Index number used twice in the persistence stream");
    }
    Persistent* object = builder();
    if (object == nullptr) {
        fail("Attempting to stream unregistered class: " + className);
    }
    if (dynamic_cast<StreamProxy*>(object) != nullptr) {
        delete object;  // a new proxy has no owner to stand for
        fail("PersistentByProxy proxyOwner is NULL");
    }
    if (!set(variable, object)) {
        delete object;
        fail("Streamed class " + className + " does not fit the pointer it is read into");
    }
    std::size_t entry = 0;
    try {
        entry = addEntry(object, number, true, owned);
    } catch (...) {
        set(variable, nullptr);
        delete object;
        throw;
    }
    if (owned) {
        forget(variable);
    } else {
        remember(variable, set, entry);
    }
    readFields(entry);
}

// An object met first through a mere reference (a test's device that the device set reaches
// only later) and now given to its owner. Only a complete object that nothing owns yet can be
// taken over: anything else would have two owners, or could be an owner of the holder itself
// (whatever owns the holder is still being read). The owner must have been met before it, as
// every owner is, so that finish() settles ownership in one pass.
void iptstream::claimByBackReference(void* variable, PointerSetter set, std::size_t entry) {
    indexed_pointer& claimed = entries_[entry];
    const std::size_t owner = holder();
    if (!claimed.created || claimed.claimed || claimed.reading ||
        (owner != indexed_pointer::kNone && owner > entry) ||
        dynamic_cast<const StreamProxy*>(claimed.object) != nullptr) {
        fail("Owned object given as a back-reference in the persistence stream");
    }
    if (!set(variable, claimed.object)) {
        fail("Indexed object does not fit the pointer it is read into");
    }
    forget(variable);
    claimed.claimed = true;
    claimed.owner = owner;
}

void iptstream::readObjectCore(Persistent& object) {
    const uint8_t tag = readByte();
    if (tag == kTagValue) {
        uint32_t number = 0;
        readUInt32(number);
        readFields(addEntry(&object, number, false, true));
        return;
    }
    if (tag != kTagBackReference) {
        fail("Invalid byte value");
    }
    uint32_t number = 0;
    readUInt32(number);
    const std::size_t entry = findEntry(number);
    if (entry == indexed_pointer::kNone) {
        fail("Indexed object not found.");
    }
    if (entries_[entry].object == nullptr) {
        fail("Indexed object pointer NULL");
    }
    if (entries_[entry].object == &object) {
        return;
    }
    replaceByValue(entry, object);
}

// An object first read through a pointer moves to its by-value place: `object` becomes a copy,
// every pointer read to it follows, and the former object (with whatever it owned) goes with
// the stream. Only an object that nothing owns and whose fields are complete can move; anything
// else would leave an owner or a running stream() with a destroyed object.
void iptstream::replaceByValue(std::size_t entry, Persistent& object) {
    const indexed_pointer& former = entries_[entry];
    if (!former.created || former.claimed || former.reading ||
        typeid(*former.object) != typeid(object)) {
        fail("Object read by value cannot take the place of the indexed object");
    }
    if (byAddress_.count(addressOf(&object)) != 0) {
        fail("Object read twice from the persistence stream");
    }
    object.assign(*former.object);

    const std::size_t moved = entries_.size();
    const uint32_t number = former.index;
    indexed_pointer& now = entries_.emplace_back(&object, number);
    indexed_pointer& old = entries_[entry];
    now.claimed = true;
    now.owner = holder();
    now.referrers = std::move(old.referrers);
    old.referrers.clear();
    byAddress_.erase(addressOf(old.object));
    byAddress_.emplace(addressOf(&object), moved);
    byNumber_[now.index] = moved;
    for (const std::size_t id : entries_[moved].referrers) {
        Referrer& referrer = referrers_[id];
        if (referrer.target != indexed_pointer::kNone) {
            referrer.target = moved;
            referrer.set(referrer.variable, &object);
        }
    }
}

void iptstream::disown(const Persistent* object) {
    if (object == nullptr) {
        return;
    }
    const auto found = byAddress_.find(addressOf(object));
    // Gives the object back to the stream, whose destructor then deletes it, so the caller must
    // not. Objects read by value are passed over.
    if (found != byAddress_.end() && entries_[found->second].created) {
        entries_[found->second].claimed = false;
    }
}

// Follows a block of memory whose contents were moved, by correcting the recorded addresses. Call
// it after the move, since re-pointing writes into variables at the new place. For 64 bytes moved
// from 1000 to 5000, a variable at 1016 becomes 5016, and one at 1064 lies outside and stays.
void iptstream::relocate(const void* from, std::size_t bytes, const void* to) {
    if (bytes == 0 || from == to) {
        return;
    }
    const std::uintptr_t begin = addressOf(from);
    const std::uintptr_t end = begin + bytes;
    const auto shifted = [&](std::uintptr_t address) { return address - begin + addressOf(to); };

    // Pointer variables inside the block first, so that re-pointing writes to the new place.
    std::vector<std::size_t> variables;
    // Old keys are all removed before new ones go in, as the two ranges may overlap and a shifted
    // key could otherwise be met and shifted again.
    for (auto at = byVariable_.lower_bound(begin); at != byVariable_.end() && at->first < end;) {
        variables.push_back(at->second);
        at = byVariable_.erase(at);
    }
    for (const std::size_t id : variables) {
        Referrer& referrer = referrers_[id];
        referrer.variable = reinterpret_cast<void*>(shifted(addressOf(referrer.variable)));
        byVariable_[addressOf(referrer.variable)] = id;
    }

    std::vector<std::size_t> objects;
    for (auto at = byAddress_.lower_bound(begin); at != byAddress_.end() && at->first < end;) {
        objects.push_back(at->second);
        at = byAddress_.erase(at);
    }
    for (const std::size_t entry : objects) {
        Persistent* object =
            reinterpret_cast<Persistent*>(shifted(addressOf(entries_[entry].object)));
        entries_[entry].object = object;
        byAddress_[addressOf(object)] = entry;
        for (const std::size_t id : entries_[entry].referrers) {
            Referrer& referrer = referrers_[id];
            if (referrer.target == entry) {
                referrer.set(referrer.variable, object);
            }
        }
    }
}

void iptstream::finish() {
    // Owners are always entered before what they own, so one pass settles who is owned.
    std::vector<char> owned(entries_.size(), 0);
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const indexed_pointer& entry = entries_[i];
        owned[i] = entry.claimed && (entry.owner == indexed_pointer::kNone || owned[entry.owner]);
    }
    for (const Referrer& referrer : referrers_) {
        if (referrer.target == indexed_pointer::kNone) {
            continue;
        }
        const bool holderKept = referrer.holder == indexed_pointer::kNone || owned[referrer.holder];
        if (holderKept && !owned[referrer.target]) {
            fail("Persistence stream refers to an object that nothing owns");
        }
    }
}

// ---- the field helpers

optstream& outputOf(ptstream& s) {
    auto* out = dynamic_cast<optstream*>(&s);
    if (out == nullptr) {
        throw std::logic_error("Writing to a persistence stream that reads");
    }
    return *out;
}

iptstream& inputOf(ptstream& s) {
    auto* in = dynamic_cast<iptstream*>(&s);
    if (in == nullptr) {
        throw std::logic_error("Reading from a persistence stream that writes");
    }
    return *in;
}

void streamText(ptstream& s, bool writing, std::string& text) {
    if (writing) {
        outputOf(s).writeString(text);
    } else {
        inputOf(s).readString(text);
    }
}

void streamInt32(ptstream& s, bool writing, int32_t& value) {
    if (writing) {
        outputOf(s).writeInt32(value);
    } else {
        inputOf(s).readInt32(value);
    }
}

void streamUInt32(ptstream& s, bool writing, uint32_t& value) {
    if (writing) {
        outputOf(s).writeUInt32(value);
    } else {
        inputOf(s).readUInt32(value);
    }
}

void streamBool(ptstream& s, bool writing, bool& value) {
    if (writing) {
        outputOf(s).writeBool(value);
    } else {
        inputOf(s).readBool(value);
    }
}

void streamBool(ptstream& s, bool writing, std::atomic<bool>& value) {
    // An atomic cannot bind to bool&, so a plain copy is streamed. It is stored back only when
    // reading, so saving does not overwrite a value another thread has just set.
    bool plain = value.load();
    streamBool(s, writing, plain);
    if (!writing) {
        value.store(plain);
    }
}

void streamCount(ptstream& s, bool writing, uint64_t& count) {
    if (writing) {
        outputOf(s).writeCount(count);
    } else {
        // The element size is unknown here, so each element is taken to need at least one byte:
        // with 10 bytes left, a count of 11 fails.
        count = inputOf(s).readCount(1);
    }
}

void streamTextList(ptstream& s, bool writing, std::vector<std::string>& list) {
    if (writing) {
        optstream& out = outputOf(s);
        out.writeCount(list.size());
        for (const std::string& text : list) {
            out.writeString(text);
        }
        return;
    }
    iptstream& in = inputOf(s);
    // Even an empty text takes 4 bytes for its length, so 40 bytes left allow at most 10 texts.
    const uint64_t count = in.readCount(4);
    for (uint64_t i = 0; i < count; ++i) {
        in.readString(list.emplace_back());
    }
}
