// --state and the state command: a file that is not a state file is refused and left alone, a
// state that could not be saved fails the session, and a state file can be looked at.

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/utf8_path.h"
#include "run_host.h"
#include "support/stream_bytes.h"

namespace {

namespace fs = std::filesystem;

// The component as the first object pointer: tag 3, index 0, its class, version 0.
const std::string kHeader = Bytes().u8(3).u32(0).text("MouseTestComponent").u32(0).data;

// Gives the names of all entries directly in the directory, so a temporary or backup file left by
// the program shows up as an extra name. They are sorted because directory_iterator promises no
// order, and are UTF-8 so that they compare equal to the names in the tests on either platform.
std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(utf8Text(entry.path().filename()));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A refusal has to come before any work: status 2, nothing on standard output, the file's bytes
// unchanged and no second file beside it.
TEST(StateOption, FileThatIsNotAStateFileIsRefusedAndKept) {
    struct Case {
        const char* what;
        std::string content;
    };
    // The second case is a well-formed start for the wrong class: tag 3, index 0, the length 11 in
    // little-endian order, then the 11 letters of MouseDevice. Its length of 9 is passed
    // explicitly because the literal contains zero bytes, at which a plain C string would end. In
    // the third case 20 bytes cannot hold the 1-byte tag, the 4-byte index and the 18 letters of
    // the class name, so the cut falls before the name is complete.
    const Case cases[] = {
        {"text", "my notes\nline two\n"},
        {"another class", std::string("\x03\0\0\0\0\x0b\0\0\0", 9) + "MouseDevice"},
        {"a state file cut inside its header", kHeader.substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("notes.txt"), c.content);
        const HostRun run =
            runHost({"--state", "notes.txt", "id"}, dir.path(), offlineOnPs2Mouse());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("--state notes.txt is not a state file of this component"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(readFile(dir.file("notes.txt")), c.content);
        EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"notes.txt"});
    }
}

TEST(StateOption, DirectoryIsRefused) {
    TempDir dir;
    fs::create_directory(dir.file("states"));
    const HostRun run = runHost({"--state", "states", "version"}, dir.path());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("--state states is a directory"), std::string::npos) << run.err;
    // Shows that no file was written into the directory instead.
    EXPECT_TRUE(fs::is_empty(dir.file("states")));
}

TEST(StateOption, EmptyFileIsANewStateFile) {
    TempDir dir;
    writeFile(dir.file("state.bin"), "");
    const HostRun run = runHost({"--state", "state.bin", "version"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    // Only the start is compared: it proves that a component was saved with index 0 and version 0,
    // whatever fields follow.
    EXPECT_EQ(readFile(dir.file("state.bin")).substr(0, kHeader.size()), kHeader);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.bin"});
}

// The name is UTF-8 from the command line to the file system, on Windows as well.
TEST(StateOption, NameBeyondAsciiIsKept) {
    TempDir dir;
    // The bytes C3 A4 are one letter in UTF-8. The hex escape ends at the t because t is no hex
    // digit; a letter from a to f in its place would be read as part of the escape.
    const std::string name = "st\xc3\xa4te.state";
    const HostRun saved = runHost({"--state", name, "version"}, dir.path());
    EXPECT_EQ(saved.status, 0) << saved.err;
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{name});
    const HostRun shown = runHost({"state", name}, dir.path());
    EXPECT_EQ(shown.status, 0) << shown.err;
}

// The command itself succeeds, so its output must still appear; the lost state is reported through
// status 1 and a message that names the path and the reason.
TEST(StateOption, StateThatCannotBeSavedFailsTheSession) {
    struct Case {
        const char* path;
        const char* reason;
    };
    // The first path is relative to the fresh run directory, where no folder called missing
    // exists. In the second the folder exists, but procfs lets no user create files in it, so the
    // result does not depend on the account running the test.
    const Case cases[] = {
        {"missing/state.bin", "the directory missing does not exist"},
        {"/proc/durizer-state.bin", "check that /proc is writable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TempDir dir;
        const HostRun run = runHost({"--state", c.path, "version"}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("<diagVersion>"), std::string::npos) << run.out;
        EXPECT_NE(run.err.find(std::string("mousediag: the state could not be saved to ") + c.path +
                               ": " + c.reason),
                  std::string::npos)
            << run.err;
    }
}

TEST(StateCommand, DamagedOrMissingFileIsAnError) {
    struct Case {
        const char* what;
        std::string content;  // none: no file
        // Separates a missing file from an empty one, which content alone could not express.
        bool create;
        int status;
        const char* message;
    };
    // A file that was read but cannot be used gives status 1, a file that cannot be read gives 2.
    // The first case has a valid header and stops where the component's fields should begin; its
    // expected message ends at the colon, which leaves the reason open.
    const Case cases[] = {
        {"ends early", kHeader, true, 1, "state.bin is not a usable state file: "},
        {"not a state file", "notes", true, 1,
         "state.bin is not a usable state file: not a state file of this component"},
        {"missing", "", false, 2, "cannot read state.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.create) {
            writeFile(dir.file("state.bin"), c.content);
        }
        const HostRun run = runHost({"state", "state.bin"}, dir.path());
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.create) {
            // Looking at a state must not write to it, even when it turns out to be damaged.
            EXPECT_EQ(readFile(dir.file("state.bin")), c.content);
            EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"state.bin"});
        }
    }
}

// A component with one pointing device, its root numbered `rootNumber` and of class version
// `version`: the library's reader takes any number and version.
std::string componentWithDevice(uint32_t rootNumber, uint32_t version) {
    Bytes b;
    b.u8(3).u32(rootNumber).text("MouseTestComponent").u32(version).u64(1);
    // Objects are numbered in the order they appear, so the device takes the number after the
    // root: a root of 9 makes it 10.
    b.u8(3).u32(rootNumber + 1).text("MouseDevice").u32(0);
    b.text("mouse0").u8(0).text("PS/2 Compatible Mouse").text("PS/2").u64(0).u64(0).u64(0);
    b.text("12").text("").text("mouse").text("PS/2 Compatible Mouse").text("").text("");
    b.u32(0).text("").text("100").text("").text("");
    b.text("durizer.so");
    return b.data;
}

// What the library restores (and saves again in its own form), mousediag shows and keeps: one
// reader for both.
TEST(StateCommand, ShowsAndKeepsEveryFileTheLibraryRestores) {
    struct Case {
        const char* what;
        std::string content;
    };
    const Case cases[] = {
        {"the root numbered 9", componentWithDevice(9, 0)},
        {"class version 1", componentWithDevice(0, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        writeFile(dir.file("state.bin"), c.content);
        const HostRun shown = runHost({"state", "state.bin"}, dir.path());
        EXPECT_EQ(shown.status, 0) << shown.err;
        EXPECT_NE(shown.out.find("<device name=\"mouse0\""), std::string::npos) << shown.out;

        // The version command changes nothing in the state, so this session amounts to reading the
        // file and saving it again.
        const HostRun session = runHost({"--state", "state.bin", "version"}, dir.path());
        EXPECT_EQ(session.status, 0) << session.err;
        const std::string saved = readFile(dir.file("state.bin"));
        // The rewritten file must match byte for byte the form with root number 0 and version 0. A
        // root of 9 with its device 10 thus becomes 0 and 1, and a class version of 1 becomes 0.
        EXPECT_EQ(saved, componentWithDevice(0, 0));
        // The rewrite may change numbering and version but nothing that the state command shows.
        EXPECT_EQ(runHost({"state", "state.bin"}, dir.path()).out, shown.out);
    }
}

}  // namespace
