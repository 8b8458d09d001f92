/*
 * Pins the exact bytes the output stream produces, so that a change of the format shows up as a
 * failed comparison. Single values go through written(), object graphs through writeToBytes(), and
 * the expected side is put together from the byte helpers of the wire namespace. One test also
 * reads its own bytes back, with the reads in the order of the writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "persist/ptstream.h"
#include "test_classes.h"

using namespace wire;

namespace {

std::string written(const std::function<void(optstream&)>& write) {
    std::ostringstream out;
    {
        // The stream has its own block so that it is destroyed before the bytes are taken, and
        // nothing it might still hold back is missed.
        optstream stream(out);
        write(stream);
    }
    return out.str();
}

struct EncodingCase {
    const char* what;
    std::function<void(optstream&)> write;
    // Bytes that contain NUL are built with an explicit length, as a plain literal would end at
    // the first NUL when converted.
    std::string bytes;
};

TEST(StreamFormat, ValuesAreLittleEndianAndTextsHaveLengths) {
    // A text is a four-byte length and then its raw bytes, and a count takes eight bytes. -2 is
    // 0xFFFFFFFE in two's complement, so FE comes first.
    const EncodingCase cases[] = {
        {"empty text", [](optstream& s) { s.writeString(""); }, std::string(4, '\0')},
        {"text", [](optstream& s) { s.writeString("mouse0"); }, u32(6) + "mouse0"},
        {"text with NUL and high bytes",
         [](optstream& s) { s.writeString(std::string("a\0\xE9", 3)); },
         u32(3) + std::string("a\0\xE9", 3)},
        {"bool true", [](optstream& s) { s.writeBool(true); }, "\x01"},
        {"bool false", [](optstream& s) { s.writeBool(false); }, std::string(1, '\0')},
        {"int32 -2", [](optstream& s) { s.writeInt32(-2); }, "\xFE\xFF\xFF\xFF"},
        {"uint32", [](optstream& s) { s.writeUInt32(0x01020304); }, "\x04\x03\x02\x01"},
        {"count", [](optstream& s) { s.writeCount(0x0102030405060708ULL); },
         "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"null pointer", [](optstream& s) { s.writePointer(nullptr); }, std::string(1, '\0')},
    };
    for (const EncodingCase& c : cases) {
        EXPECT_EQ(written(c.write), c.bytes) << c.what;
    }
}

TEST(StreamFormat, ValuesReadBackAsWritten) {
    const std::string bytes = written([](optstream& s) {
        s.writeString("caption");
        s.writeString("");
        s.writeInt32(-7);
        s.writeUInt32(4000000000U);
        s.writeBool(true);
        s.writeCount(1);
    });
    std::istringstream source(bytes + "\x07");  // any non-zero byte reads as true
    iptstream in(source);
    // Both start filled: reading has to replace old content, and a text of length zero has to
    // clear it.
    std::string first = "old content", second = "old content";
    int32_t signedValue = 0;
    uint32_t unsignedValue = 0;
    bool flag = false, other = false;
    in.readString(first);
    in.readString(second);
    in.readInt32(signedValue);
    in.readUInt32(unsignedValue);
    in.readBool(flag);
    EXPECT_EQ(in.readCount(), 1U);  // one element fits in the byte left
    in.readBool(other);
    EXPECT_EQ(first, "caption");
    EXPECT_EQ(second, "");
    EXPECT_EQ(signedValue, -7);
    EXPECT_EQ(unsignedValue, 4000000000U);
    EXPECT_TRUE(flag);
    EXPECT_TRUE(other);
    // The 33 bytes are used up: 11 + 4 for the texts, 4 + 4 for the numbers, 1 for the bool, 8 for
    // the count and the extra one.
    EXPECT_EQ(in.remaining(), 0U);
}

// The empty component: tag, index 0, class name, version, no elements, empty name.
TEST(StreamFormat, EmptyComponentIs43Bytes) {
    StandInComponent component;
    const std::string bytes = writeToBytes(&component);
    // 1 + 4 + 4 + 18 + 4 + 8 + 4 = 43 bytes; the element count is the one field of eight.
    const std::string expected =
        u8(3) + u32(0) + u32(18) + "MouseTestComponent" + u32(0) + u64(0) + u32(0);
    EXPECT_EQ(bytes.size(), 43U);
    EXPECT_EQ(bytes, expected);
}

// Objects are numbered in order of first appearance; a pointer to an object already written is
// a back-reference, also when the object is still being written.
TEST(StreamFormat, ObjectsAreNumberedAndSharedObjectsWrittenOnce) {
    Holder holder;
    holder.label = "h";
    Item* first = holder.add("a");
    Item* second = holder.add("b");
    // Makes "b" appear first inside "a", before its own place in the list is reached.
    first->buddy = second;
    first->flag = true;
    second->number = 5;
    holder.values.emplace_back("v", 9);
    holder.favourite = second;

    const std::string item = u32(0);  // version
    // The holder is 0, "a" 1, "b" 2 and the value 3. The record of "b" stands where the buddy of
    // "a" is written, so its list place and the favourite are only tag 1 and number 2. The value
    // has tag 2 and no class name.
    const std::string expected = u8(3) + u32(0) + text("PersistHolder") + u32(0) + text("h") +  //
                                 u64(2) +  // items
                                 u8(3) + u32(1) + text("PersistItem") + u32(0) + text("a") + u8(1) +
                                 u32(0) + u8(1) + u32(0) +  // holder: back to 0
                                 u8(3) + u32(2) + text("PersistItem") + u32(0) + text("b") + u8(0) +
                                 u32(5) + u8(1) + u32(0) + u8(0) +  // holder, no buddy
                                 u8(1) + u32(2) +                   // second item again
                                 u64(1) + u8(2) + u32(3) + u32(0) + text("v") + u32(9) +  // values
                                 u8(1) + u32(2);  // favourite
    EXPECT_EQ(writeToBytes(&holder), expected);
}

TEST(StreamFormat, ObjectWrittenByValueAfterPointerIsBackReference) {
    Rehomer rehomer;
    rehomer.later = Value("x", 1);
    rehomer.early = &rehomer.later;
    rehomer.again = &rehomer.later;
    // All three fields are the same object, so only the first one met carries the record. The
    // by-value field in the middle shrinks to tag 1 and number 1 as well.
    const std::string expected = u8(3) + u32(0) + text("PersistRehomer") + u32(0) +  //
                                 u8(3) + u32(1) + text("PersistValue") + u32(0) + text("x") +
                                 u32(1) +          // early: first occurrence, by pointer
                                 u8(1) + u32(1) +  // later: by value, already written
                                 u8(1) + u32(1);   // again
    EXPECT_EQ(writeToBytes(&rehomer), expected);
}

}  // namespace
