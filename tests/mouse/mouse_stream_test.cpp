/*
 * Pins the byte layout in which the mouse classes are streamed, so that a change which would make
 * stored data unreadable shows up as a failed comparison. The helpers u32, u64 and text build the
 * expected bytes by hand, independently of the stream classes. One test writes a filled device,
 * compares the bytes and reads the same stream back into a new object; the other checks the
 * smallest component. Class names are resolved on reading through the registry that the
 * MouseStream fixture fills.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

#include "component/component.h"
#include "mouse/mouse_device.h"
#include "mouse/mouse_test_component.h"
#include "mouse_fixtures.h"
#include "persist/ptstream.h"

namespace {

// Little-endian encodings of the stream.
std::string u32(uint32_t value) {
    std::string bytes;
    // Emits the lowest byte first: 18 becomes 12 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) {
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return bytes;
}
std::string u64(uint64_t value) {
    // The low half goes first, which keeps all eight bytes little-endian.
    return u32(static_cast<uint32_t>(value)) + u32(value >> 32);
}
std::string text(const std::string& value) {
    // A byte count, then the bytes without a terminator: "12" gives 02 00 00 00 31 32.
    return u32(static_cast<uint32_t>(value.size())) + value;
}

TEST_F(MouseStream, DeviceLayoutAfterTheDeviceFields) {
    MouseDevice device;
    device.name = "mouse0";
    device.caption = "Wheel Mouse";
    device.description = "PS/2 Mouse";
    device.irq = "12";
    // Fields without a natural sample value get different letters, so two fields written in the
    // wrong order change the bytes.
    device.emulate3Buttons = "a";
    device.deviceDriver = "mouse";
    device.mouseType = "b";
    device.extraText = "c";
    device.protocol = "d";
    device.extraNumber = -2;
    device.baudRate = "e";
    device.sampleRate = "100";
    device.resolution = "400";
    device.emulate3Timeout = "f";

    std::stringstream bytes;
    {
        optstream out(bytes);
        out.writePointer(&device);
        ASSERT_TRUE(out.flush());
    }
    // The one-byte strings need their explicit length: built from "\0" alone, a string would be
    // empty. The extraNumber of -2 appears as its two's complement, 0xfffffffe.
    const std::string expected =
        std::string("\x03", 1) + u32(0) + text("MouseDevice") + u32(0) + text("mouse0") +
        std::string("\0", 1) + text("Wheel Mouse") + text("PS/2 Mouse") + u64(0) + u64(0) + u64(0) +
        text("12") + text("a") + text("mouse") + text("b") + text("c") + text("d") +
        u32(0xfffffffe) + text("e") + text("100") + text("400") + text("f");
    EXPECT_EQ(bytes.str(), expected);

    iptstream in(bytes);
    MouseDevice* read = nullptr;
    in.readPointer(read, true);
    // Takes ownership at once, so the object is freed even if an assertion below ends the test.
    std::unique_ptr<MouseDevice> owner(read);
    in.finish();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(read->name, "mouse0");
    EXPECT_EQ(read->caption, "Wheel Mouse");
    EXPECT_EQ(read->description, "PS/2 Mouse");
    const std::pair<const std::string*, const char*> fields[] = {
        {&read->irq, "12"},
        {&read->emulate3Buttons, "a"},
        {&read->deviceDriver, "mouse"},
        {&read->mouseType, "b"},
        {&read->extraText, "c"},
        {&read->protocol, "d"},
        {&read->baudRate, "e"},
        {&read->sampleRate, "100"},
        {&read->resolution, "400"},
        {&read->emulate3Timeout, "f"},
    };
    for (const auto& [field, value] : fields) {
        EXPECT_EQ(*field, value);
    }
    EXPECT_EQ(read->extraNumber, -2);
}

// The 43 bytes are 1 + 4 + (4 + 18 for the class name) + 4 + 8 + 4.
TEST_F(MouseStream, EmptyComponentIs43Bytes) {
    MouseTestComponent component;
    std::stringstream bytes;
    {
        optstream out(bytes);
        out.writePointer(&component);
        ASSERT_TRUE(out.flush());
    }
    EXPECT_EQ(bytes.str(), std::string("\x03", 1) + u32(0) + text("MouseTestComponent") + u32(0) +
                               u64(0) + u32(0));
}

}  // namespace
