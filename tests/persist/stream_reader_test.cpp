/*
 * Feeds byte strings to the input stream and checks either the rebuilt objects or the exact error
 * text. Good input mostly comes from writing real objects, damaged input is assembled from
 * header(), item() and the wire helpers. readFromBytes() reads one owned root and then calls
 * finish(), and readError() turns a std::runtime_error into text, with "" for success. The fixture
 * registers the test classes first, because a record read through a pointer names its class and
 * the reader looks that name up.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "persist/ptstream.h"
#include "test_classes.h"

using namespace wire;

namespace {

class StreamReader : public ::testing::Test {
  protected:
    void SetUp() override { registerTestClasses(); }
};

// Starts a first occurrence met through a pointer: tag 3, number, class name, version 0. The
// caller appends the fields in the order in which the class streams them.
std::string header(uint32_t number, const std::string& className) {
    return u8(3) + u32(number) + text(className) + u32(0);
}

// An item with the given name and references (each a complete pointer encoding).
std::string item(uint32_t number, const std::string& name, const std::string& holder,
                 const std::string& buddy) {
    // Flag and number are fixed at false and 0. The order has to match Item::stream, or the cases
    // below would fail for another reason than the one they name.
    return header(number, "PersistItem") + text(name) + u8(0) + u32(0) + holder + buddy;
}

// Holds each kind of link: items that point back to their holder, a buddy that points to an
// earlier item, and a favourite that is also in the list. Only the bytes leave the function; the
// holder deletes its items at the end.
std::string holderFile() {
    Holder holder;
    holder.label = "label";
    holder.add("a")->number = 1;
    holder.add("b")->buddy = holder.items[0];
    holder.values.emplace_back("v1", 1);
    holder.values.emplace_back("v2", 2);
    holder.favourite = holder.items[1];
    return writeToBytes(&holder);
}

TEST_F(StreamReader, RebuildsSharingAndBackReferences) {
    std::unique_ptr<Persistent> read(readFromBytes(holderFile()));
    auto* holder = dynamic_cast<Holder*>(read.get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->label, "label");
    ASSERT_EQ(holder->items.size(), 2U);
    EXPECT_EQ(holder->items[0]->name, "a");
    EXPECT_EQ(holder->items[0]->number, 1);
    // Compares with the new holder's address: number 0 has to resolve to the object just read,
    // while its own fields are still being read.
    EXPECT_EQ(holder->items[0]->holder, holder);
    EXPECT_EQ(holder->items[1]->holder, holder);
    EXPECT_EQ(holder->items[1]->buddy, holder->items[0]);
    EXPECT_EQ(holder->items[0]->buddy, nullptr);
    EXPECT_EQ(holder->favourite, holder->items[1]);
    ASSERT_EQ(holder->values.size(), 2U);
    EXPECT_EQ(holder->values[1].text, "v2");
    EXPECT_EQ(holder->values[1].number, 2);
}

// Part of a first occurrence is read into the variable before its fields, so a failure half
// way leaves nothing behind (the sanitizer build checks for leaks).
TEST_F(StreamReader, FaultsRaiseTheirTexts) {
    // Undamaged control input, checked after the table to show that the reader does not simply
    // refuse whatever it is given.
    const std::string valid = holderFile();
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // Counts are checked against the smallest size of an element. In the case with a count of two
    // values, six bytes are left: enough for two one-byte elements, but even a back-reference
    // takes five, so two values need at least ten. An object given twice to owners is refused
    // because Holder deletes what its list holds and would delete it twice. An object that nothing
    // owns can be reported only after the whole input, since its owner may still follow.
    const Case cases[] = {
        {"value tag where a pointer is read", u8(2) + u32(0) + u32(0), "Invalid byte value"},
        {"unknown tag", u8(4), "Invalid byte value"},
        {"unregistered class", header(0, "Mouse_Device"),
         "Attempting to stream unregistered class: Mouse_Device"},
        {"case matters in class names", header(0, "persistitem"),
         "Attempting to stream unregistered class: persistitem"},
        {"back-reference first", u8(1) + u32(5), "Indexed object not found."},
        {"back-reference to a number not given",
         header(0, "PersistHolder") + text("") + u64(1) +
             item(1, "a", u8(1) + u32(0), u8(1) + u32(7)),
         "Indexed object not found."},
        {"pointer tag where a value is read",
         header(0, "PersistHolder") + text("") + u64(0) + u64(1) + u8(3) + u32(0),
         "Invalid byte value"},
        {"null where a value is read",
         header(0, "PersistHolder") + text("") + u64(0) + u64(1) + u8(0) + u32(0),
         "Invalid byte value"},
        {"empty input", "", "Persistence stream ends early"},
        {"cut in a number", u8(3) + u32(0).substr(0, 2), "Persistence stream ends early"},
        {"cut in a name", u8(3) + u32(0) + u32(11) + "Persist",
         "Text length exceeds the persistence stream"},
        {"text longer than the rest", header(0, "PersistValue") + u32(0xFFFFFFFF) + "abc",
         "Text length exceeds the persistence stream"},
        {"count larger than the rest", header(0, "PersistHolder") + text("") + u64(1ULL << 60),
         "Element count exceeds the persistence stream"},
        {"count that would fit only one-byte elements",
         header(0, "PersistHolder") + text("") + u64(0) + u64(2) + u8(1) + u32(0) + u8(0),
         "Element count exceeds the persistence stream"},
        {"item where a holder is referred to",
         header(0, "PersistHolder") + text("") + u64(1) + item(1, "a", u8(1) + u32(1), u8(0)),
         "Indexed object does not fit the pointer it is read into"},
        {"new object of a class that does not fit",
         header(0, "PersistHolder") + text("") + u64(1) + header(1, "PersistValue"),
         "Streamed class PersistValue does not fit the pointer it is read into"},
        {"owned object given as a back-reference",
         header(0, "PersistHolder") + text("") + u64(2) + item(1, "a", u8(0), u8(0)) + u8(1) +
             u32(1),
         "Owned object given as a back-reference in the persistence stream"},
        {"owned object given as a back-reference while it is read",
         header(0, "PersistHolder") + text("") + u64(0) + u64(0) +
             item(1, "a",
                  header(2, "PersistHolder") + text("") + u64(1) + u8(1) + u32(1) + u64(0) + u8(0),
                  u8(0)),
         "Owned object given as a back-reference in the persistence stream"},
        {"one number for two objects",
         header(0, "PersistHolder") + text("") + u64(1) + item(0, "a", u8(0), u8(0)),
         "Index number used twice in the persistence stream"},
        {"proxy without owner",
         header(0, "PersistOrphanProxyHolder") + u8(2) + u32(1) + u32(0) + u8(1) + u32(1),
         "PersistentByProxy proxyOwner is NULL"},
        {"reference to an object nobody owns",
         header(0, "PersistHolder") + text("") + u64(0) + u64(0) + header(1, "PersistItem") +
             text("") + u8(0) + u32(0) + u8(0) + u8(0),
         "Persistence stream refers to an object that nothing owns"},
    };
    for (const Case& c : cases) {
        // An input that is wrongly accepted gives "" here and so fails as well, with the case
        // named by its description.
        EXPECT_EQ(readError(c.bytes), c.error) << c.what;
    }
    EXPECT_EQ(readError(valid), "");
}

// An object that a reference reaches before its owner does (the owner's set stores it later)
// is taken over by the owner's back-reference; what is written from it reads back the same.
TEST_F(StreamReader, ObjectReachedByReferenceBeforeItsOwnerRoundTrips) {
    // The list gives "b" as number 1 and "a" as number 2 with "b" as its buddy. The set sorts by
    // name, so writing it again visits "a" first.
    const std::string outOfOrder = header(0, "MouseTestComponent") + u64(2) +
                                   item(1, "b", u8(0), u8(0)) +
                                   item(2, "a", u8(0), u8(1) + u32(1)) + text("");
    std::unique_ptr<Persistent> first(readFromBytes(outOfOrder));
    const std::string written = writeToBytes(first.get());
    // In name order "a" comes first, and its buddy "b" is first met through that reference.
    EXPECT_EQ(written, header(0, "MouseTestComponent") + u64(2) +
                           item(1, "a", u8(0), item(2, "b", u8(0), u8(0))) + u8(1) + u32(2) +
                           text(""));

    // Now "b" is created through the buddy reference, with no owner yet, and the second list place
    // claims it by back-reference. The same back-reference is an error when the object already has
    // an owner.
    std::unique_ptr<Persistent> second(readFromBytes(written));
    auto* component = dynamic_cast<StandInComponent*>(second.get());
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->items.size(), 2U);
    Item* a = *component->items.begin();
    Item* b = *std::next(component->items.begin());
    EXPECT_EQ(a->name, "a");
    EXPECT_EQ(a->buddy, b);
    // Writing the second copy gives the same bytes again, so the order has settled after one
    // round.
    EXPECT_EQ(writeToBytes(second.get()), written);
}

// Every proper prefix of a valid stream fails cleanly.
TEST_F(StreamReader, EveryTruncationFails) {
    const std::string valid = holderFile();
    // Starts with the empty input and stops one byte short of the full stream, which is valid.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        // Only asks for some error, because the text depends on which field the cut falls into.
        EXPECT_NE(readError(valid.substr(0, size)), "") << "cut at " << size;
    }
}

TEST_F(StreamReader, ProxyStandsForItsOwner) {
    // The proxy is read by value as number 1 and has no fields of its own after the version. The
    // reference then names number 1 and has to receive the proxy's owner, not the proxy. The owner
    // is set by the registered factory, before reading starts.
    const std::string bytes =
        header(0, "PersistProxyHolder") + u8(2) + u32(1) + u32(0) + u8(1) + u32(1);
    std::unique_ptr<Persistent> read(readFromBytes(bytes));
    auto* holder = dynamic_cast<ProxyHolder*>(read.get());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->reference, holder);
}

// An object first read through a reference and then met by value moves into its by-value
// place; every reference follows it and the first copy is destroyed.
TEST_F(StreamReader, ObjectMetByValueTakesOverFromPointer) {
    Rehomer original;
    original.later = Value("x", 42);
    original.early = &original.later;
    original.again = &original.later;
    // In the bytes, early carries the full record as number 1, while later and again are
    // back-references to it. The reader therefore has to create a separate Value for early before
    // it reaches the member.
    std::unique_ptr<Persistent> read(readFromBytes(writeToBytes(&original)));
    auto* rehomer = dynamic_cast<Rehomer*>(read.get());
    ASSERT_NE(rehomer, nullptr);
    EXPECT_EQ(rehomer->later.text, "x");
    EXPECT_EQ(rehomer->later.number, 42);
    // Compares addresses, as equal contents would also be found in a leftover copy.
    EXPECT_EQ(rehomer->early, &rehomer->later);
    EXPECT_EQ(rehomer->again, &rehomer->later);
}

// An owned object cannot be re-homed (its owner would destroy the by-value object), nor can a
// by-value object take the place of an object of another class.
TEST_F(StreamReader, ObjectMetByValueCannotReplaceWhatIsOwnedOrOfAnotherClass) {
    const std::string value = u32(0) + text("x") + u32(1);  // version and fields
    // The owned pointer creates number 1, and the by-value field then names the same number.
    const std::string owned = header(0, "PersistOwningHolder") + u8(3) + u32(1) +
                              text("PersistValue") + value + u8(1) + u32(1);
    EXPECT_EQ(readError(owned), "Object read by value cannot take the place of the indexed object");

    // A PersistSpecialValue fits the Value pointer of early, but the by-value field is a plain
    // Value and cannot become the derived class. The last byte, a null for again, is not reached.
    const std::string otherClass = header(0, "PersistRehomer") + header(1, "PersistSpecialValue") +
                                   text("x") + u32(1) + u8(1) + u32(1) + u8(0);
    EXPECT_EQ(readError(otherClass),
              "Object read by value cannot take the place of the indexed object");
}

// A set keeps the first object of a key; the duplicate is destroyed, not leaked, and only a
// reference to it from a kept object makes the stream unusable.
TEST_F(StreamReader, SetDropsDuplicates) {
    // Uses the list variant because a set could not hold two items named "a". Both classes give
    // the same streamable name and layout, so the bytes read back as a StandInComponent.
    ListedComponent listed;
    listed.items = {new Item("a"), new Item("a"), new Item("b")};
    listed.items[0]->number = 1;
    listed.items[1]->number = 2;
    listed.name = "component";
    std::unique_ptr<Persistent> read(readFromBytes(writeToBytes(&listed)));
    auto* component = dynamic_cast<StandInComponent*>(read.get());
    ASSERT_NE(component, nullptr);
    ASSERT_EQ(component->items.size(), 2U);
    // Number 1 marks the first "a", number 2 the one that has to be dropped.
    EXPECT_EQ((*component->items.begin())->number, 1);
    // The name follows the items, so it comes out right only if the duplicate was read to its end
    // before it was dropped.
    EXPECT_EQ(component->name, "component");

    listed.items[2]->buddy = listed.items[1];
    EXPECT_EQ(readError(writeToBytes(&listed)),
              "Persistence stream refers to an object that nothing owns");
    // Pointing at the kept "a" instead makes the same list readable again.
    listed.items[2]->buddy = listed.items[0];
    EXPECT_EQ(readError(writeToBytes(&listed)), "");
}

TEST_F(StreamReader, ObjectsReadByValueAtTopLevel) {
    Holder holder;
    holder.label = "top";
    holder.add("only");
    std::ostringstream out;
    {
        optstream stream(out);
        stream.writeObject(holder);
    }
    // A by-value record is tag 2, number and version, 1 + 4 + 4 = 9 bytes. It has no class name,
    // since the reader already holds the object to fill.
    EXPECT_EQ(out.str().substr(0, 9), u8(2) + u32(0) + u32(0));

    std::istringstream source(out.str());
    iptstream in(source);
    Holder read;
    in.readObject(read);
    in.finish();
    EXPECT_EQ(read.label, "top");
    ASSERT_EQ(read.items.size(), 1U);
    // The item's reference to number 0 has to lead to the local object, not to a copy made by the
    // reader.
    EXPECT_EQ(read.items[0]->holder, &read);
}

TEST_F(StreamReader, FileThatCannotBeOpenedFailsOnRead) {
    // Opening a missing path does not throw in the constructor; isOpen() tells, and the first read
    // throws and leaves the pointer null.
    iptstream in(std::string(DURIZER_SOURCE_DIR) + "/no/such/file");
    EXPECT_FALSE(in.isOpen());
    Persistent* root = nullptr;
    EXPECT_THROW(in.readPointer(root, true), std::runtime_error);
    EXPECT_EQ(root, nullptr);
}

}  // namespace
