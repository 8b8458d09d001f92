// The state file named by persistentFilename, through Initialize and Uninitialize.

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "state_file_bytes.h"
#include "support/stream_bytes.h"

namespace {

// A pointing device with one pointer test, whose device field is the object numbered
// `testDevice` (given as a back-reference, or written in full by `testDeviceBytes`).
void addDeviceWithTest(Bytes& b, uint32_t number, const std::string& name,
                       const std::string& testDevice) {
    // Tag 3 introduces an object written in full: its number, then its class name. The device
    // takes `number` and its test `number + 1`, so an object written in full inside the test has
    // to start at `number + 2`: within mouse0, numbered 1, mouse1 is number 3.
    b.u8(3).u32(number).text("MouseDevice").u32(0);
    b.text(name).u8(0).text("Mouse " + name).text("PS/2 Mouse").u64(1);
    b.u8(3).u32(number + 1).text("PointerTest").u32(0).text("pointerTest");
    b.data += testDevice;
    b.u32(0).u32(0).u8(0).u32(3).u32(0).text("Mouse Pointer Test").text("").text("");
    b.u32(0).text("").u32(0);
    for (int flag = 0; flag < 12; ++flag) {
        b.u8(flag == 0 ? 1 : 0);
    }
    b.u32(0).text("");
    b.u64(0).u64(0);  // interfaces, diagnoses
    b.text("12").text("").text("mouse").text("PS/2 Mouse").text("").text("");
    b.u32(0).text("").text("").text("").text("");
}

std::string backReference(uint32_t number) {
    // Tag 1 points at an object whose number came earlier in the stream. That may be an enclosing
    // object that is not finished yet, as when mouse1's test refers to mouse1 itself.
    return Bytes().u8(1).u32(number).data;
}

TEST(StateFile, MissingFileStartsFreshAndUninitializeCreatesIt) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(config("").c_str());
        EXPECT_TRUE(lib.isInitialized());
        // Initialize alone creates no state file; it first appears with the save in Uninitialize.
        EXPECT_FALSE(hostFileExists("state.bin"));
        lib.uninitialize(config("").c_str());
        const std::string bytes = readFile("state.bin");
        // The numbers take 1 + 4 + 4 + 8 = 17 bytes and the class name 18, which leaves 8 for the
        // two texts' length prefixes, 4 each.
        EXPECT_EQ(bytes.size(), 43u);
        EXPECT_EQ(bytes, freshComponentFile(""));
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"state.bin"});
    });
}

TEST(StateFile, NextInitializeRestoresTheDevices) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        const std::string saved = componentWithDeviceFile("durizer.so");
        writeFile("state.bin", saved);
        lib.initialize(config("durizer.so").c_str());
        EXPECT_TRUE(lib.isInitialized());
        // The devices must come from memory at the save: with the file overwritten after
        // Initialize, matching bytes at the end show both that the component was restored and that
        // Uninitialize wrote the file anew.
        writeFile("state.bin", "overwritten while initialised");
        lib.uninitialize(config("durizer.so").c_str());
        EXPECT_EQ(readFile("state.bin"), saved);
    });
}

TEST(StateFile, ComponentNameComesFromTheConfiguration) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        // The component name is the last text of the file, so the expected bytes differ from these
        // only there.
        writeFile("state.bin", componentWithDeviceFile("old.so"));
        lib.initialize(config("new.so").c_str());
        lib.uninitialize(config("new.so").c_str());
        EXPECT_EQ(readFile("state.bin"), componentWithDeviceFile("new.so"));
    });
}

TEST(StateFile, DamagedFileGivesAFreshComponentAndIsKeptAside) {
    const std::string valid = componentWithDeviceFile("durizer.so");
    std::string random;
    uint32_t seed = 12345;
    for (int i = 0; i < 300; ++i) {
        // The fixed seed gives the same bytes in every run. Unsigned arithmetic wraps at 32 bits
        // by definition, and the top byte is taken because the low bits of such a generator repeat
        // after short periods.
        seed = seed * 1103515245u + 12345u;
        random += static_cast<char>(seed >> 24);
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each entry breaks at another point of reading. The 40 bytes of the valid start reach just
    // past the first device's tag: 31 for the root's header, 8 for the device count, 1 for the
    // tag. The huge count promises 2^48 - 1 devices with no bytes behind it, and with trailing
    // bytes the component itself reads completely, yet the file still counts as damaged.
    const Case cases[] = {
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"random bytes", random},
        {"random bytes after a valid start", valid.substr(0, 40) + random},
        {"pointer tag 2", "\x02" + valid.substr(1)},
        {"unregistered class", Bytes().u8(3).u32(0).text("Mouse_Device").u32(0).data},
        {"another class at the root",
         Bytes().u8(3).u32(0).text("XmlAttribute").u32(0).text("a").text("b").data},
        {"null root", std::string(1, '\0')},
        {"huge count",
         Bytes().u8(3).u32(0).text("MouseTestComponent").u32(0).u64(0xFFFFFFFFFFFFull).data},
        {"trailing bytes", valid + "xyz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFreshProcess([&c] {
            LoadedLibrary& lib = loadedLibrary();
            writeFile("state.bin", c.bytes);
            {
                // The scope ends the capture before the directory is listed below, so its own file
                // is gone by then.
                StderrCapture capture;
                lib.initialize(config("durizer.so", true).c_str());
                EXPECT_TRUE(lib.isInitialized());
                EXPECT_NE(capture.text().find("state.bin"), std::string::npos) << capture.text();
            }
            // The damaged bytes are kept in a file of their own beside the state file.
            std::vector<std::string> keptAside;
            for (const std::string& name : directoryEntries()) {
                // The copy is found by its content, so the test does not depend on the name the
                // library gives it.
                if (name != "state.bin" && readFile(name) == c.bytes) {
                    keptAside.push_back(name);
                }
            }
            EXPECT_EQ(keptAside.size(), 1u);
            lib.uninitialize(config("durizer.so").c_str());
            EXPECT_EQ(readFile("state.bin"), freshComponentFile("durizer.so"));
            for (const std::string& name : keptAside) {
                // The save that has just written a new state.bin must not have touched the copy.
                EXPECT_EQ(readFile(name), c.bytes);
            }
        });
    }
}

TEST(StateFile, UnwritableStateFileIsNotAFailure) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        // A missing parent directory makes the save fail for root too, which file rights would
        // not.
        const char* unwritable = R"(<config persistentFilename="no/such/dir/state.bin"/>)";
        lib.initialize(unwritable);
        EXPECT_TRUE(lib.isInitialized());
        lib.uninitialize(unwritable);
        EXPECT_FALSE(lib.isInitialized());
        // Neither the missing directories nor a state file elsewhere may be created instead.
        EXPECT_TRUE(directoryEntries().empty());
    });
}

// Devices not stored in name order, with a test whose device field is another device: what is
// restored from such a file is saved so that it restores again, to the same bytes.
TEST(StateFile, DevicesOutOfOrderWithCrossReferencesSurviveTwoSaves) {
    Bytes outOfOrder;
    outOfOrder.u8(3).u32(0).text("MouseTestComponent").u32(0).u64(2);
    addDeviceWithTest(outOfOrder, 1, "mouse1", backReference(1));
    // mouse1 and its test hold numbers 1 and 2, so mouse0 starts at 3; its test points back at
    // mouse1.
    addDeviceWithTest(outOfOrder, 3, "mouse0", backReference(1));
    outOfOrder.text("durizer.so");

    // In name order mouse0 comes first; its test's device field brings mouse1 in full.
    Bytes mouse1;
    addDeviceWithTest(mouse1, 3, "mouse1", backReference(3));
    Bytes nameOrder;
    nameOrder.u8(3).u32(0).text("MouseTestComponent").u32(0).u64(2);
    addDeviceWithTest(nameOrder, 1, "mouse0", mouse1.data);
    // mouse1 was already written in full inside mouse0's test, so its own place in the device list
    // holds just a reference, though the count stays 2.
    nameOrder.data += backReference(3);
    nameOrder.text("durizer.so");

    inFreshProcess([&] {
        LoadedLibrary& lib = loadedLibrary();
        writeFile("state.bin", outOfOrder.data);
        // The first round reads the unsorted file, the second the one just saved, where mouse1 is
        // nested in mouse0's test. Equal bytes after both show that the saved form is stable.
        for (int save = 0; save < 2; ++save) {
            SCOPED_TRACE(save);
            lib.initialize(config("durizer.so").c_str());
            lib.uninitialize(config("durizer.so").c_str());
            EXPECT_EQ(readFile("state.bin"), nameOrder.data);
            EXPECT_EQ(directoryEntries(), std::vector<std::string>{"state.bin"});
        }
    });
}

}  // namespace
