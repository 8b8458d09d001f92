// A state file that names one device twice: the first is kept, the other is destroyed (the
// sanitizer build's leak check covers it), and the next save holds each device once.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "support/stream_bytes.h"

namespace {

struct StoredDevice {
    const char* name;
    const char* caption;
};

// A component holding pointing devices without tests, numbered in the order given.
std::string componentFile(const std::vector<StoredDevice>& devices) {
    Bytes b;
    b.u8(3).u32(0).text("MouseTestComponent").u32(0).u64(devices.size());
    uint32_t number = 1;
    for (const StoredDevice& device : devices) {
        b.u8(3).u32(number++).text("MouseDevice").u32(0);
        b.text(device.name).u8(0).text(device.caption).text("PS/2").u64(0).u64(0).u64(0);
        b.text("12").text("").text("mouse").text(device.caption).text("").text("");
        b.u32(0).text("").text("100").text("").text("");
    }
    b.text("durizer.so");
    return b.data;
}

TEST(StateFileDuplicates, SecondDeviceOfANameIsDropped) {
    struct Case {
        const char* what;
        std::vector<StoredDevice> stored;
        std::vector<StoredDevice> saved;
    };
    const Case cases[] = {
        {"twice in a row",
         {{"mouse0", "First Mouse"}, {"mouse0", "Second Mouse"}},
         {{"mouse0", "First Mouse"}}},
        {"apart, among others",
         {{"mouse0", "First Mouse"}, {"mouse1", "Other Mouse"}, {"mouse0", "Second Mouse"}},
         {{"mouse0", "First Mouse"}, {"mouse1", "Other Mouse"}}},
        {"three times",
         {{"mouse2", "A"}, {"mouse2", "B"}, {"mouse2", "C"}, {"mouse1", "D"}},
         {{"mouse1", "D"}, {"mouse2", "A"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFreshProcess([&c] {
            const char* config =
                R"(<config persistentFilename="state.bin" component="durizer.so"/>)";
            writeFile("state.bin", componentFile(c.stored));
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(config);
            EXPECT_TRUE(lib.isInitialized());
            lib.uninitialize(config);
            EXPECT_EQ(readFile("state.bin"), componentFile(c.saved));
            EXPECT_EQ(directoryEntries(), std::vector<std::string>{"state.bin"})
                << "the file was read, not kept aside as damaged";
        });
    }
}

}  // namespace
