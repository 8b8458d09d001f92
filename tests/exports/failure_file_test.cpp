// The failure version file: written only on a factory boot CD, only for library names, never
// over an existing file and never outside the current directory.

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "failure_file_environment.h"
#include "host/system.h"
#include "library_host.h"
#include "xml/xml_object.h"

namespace {

TEST(FailureFile, WrittenOnlyOnAFactoryBootCdForALibraryName) {
    struct Case {
        bool factory;
        bool bootCd;
        const char* name;
        const char* written;  // the file expected, or null for none
    };
    // Both conditions are needed, as the third and fourth cases show by dropping one each. The .so
    // may be followed by a version, as in libmouse.so.9, but a name without it, with either kind
    // of slash or with leading dots writes nothing.
    const Case cases[] = {
        {true, true, "durizer.so", "durizer.so.failure.version"},
        {true, true, "libmouse.so.9", "libmouse.so.9.failure.version"},
        {true, false, "durizer.so", nullptr},
        {false, true, "durizer.so", nullptr},
        {true, true, "durizer", nullptr},
        {true, true, "", nullptr},
        {true, true, "sub/durizer.so", nullptr},
        {true, true, "..durizer.so", nullptr},
        {true, true, "sub\\durizer.so", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        inFreshProcess([&c] {
            setEnvironment(c.factory, c.bootCd);
            // The entry point takes a non-const std::string reference, so the name needs a
            // variable; a literal could not be passed.
            std::string name = c.name;
            loadedLibrary().createFailureLogFile(name);
            for (const std::string& file : directoryEntries()) {
                // This file comes from setEnvironment, not from the library.
                if (file == "diagconfig.xml") {
                    continue;
                }
                ASSERT_NE(c.written, nullptr) << "unexpected file " << file;
                EXPECT_EQ(file, c.written);
                EXPECT_EQ(readFile(file), kFailureText);
            }
            // The loop above would also pass if nothing had been written, so the expected file is
            // asked for by name.
            if (c.written != nullptr) {
                EXPECT_TRUE(hostFileExists(c.written));
            }
        });
    }
}

// The same names on every platform: what Windows cannot store (a device, an alternate data
// stream, a character it refuses) writes nothing and says why in the debug log.
TEST(FailureFile, NamesWindowsCannotStoreAreRefusedEverywhere) {
    struct Case {
        const char* name;
        const char* logged;  // the reason in the log, or null when the file is written
    };
    // Device names are found in any letter case and with a space before the dot: Com1.so is
    // refused as COM1 and "aux .so" as AUX. The part before the dot must be the whole device name,
    // so console.so and com10.so are written.
    const Case cases[] = {
        {"con.so", "CON is a device name on Windows"},
        {"nul.so", "NUL is a device name on Windows"},
        {"Com1.so", "COM1 is a device name on Windows"},
        {"aux .so", "AUX is a device name on Windows"},
        {"x.so:y", "Windows does not allow ':' in a file name"},
        {"a<b.so", "Windows does not allow '<' in a file name"},
        {"star*.so", "Windows does not allow '*' in a file name"},
        {"q?.so", "Windows does not allow '?' in a file name"},
        {"tab\t.so", "Windows does not allow control characters in a file name"},
        {"console.so", nullptr},
        {"com10.so", nullptr},
    };
    // All cases share one process and directory, so the expected list grows from case to case and
    // is compared once at the end.
    inFreshProcess([&cases] {
        setEnvironment(true, true);
        // Without the debug flag the reason for a refusal would not reach the captured output.
        loadedLibrary().initialize("<config debugEnabled=\"1\"/>");
        std::vector<std::string> expected = {"diagconfig.xml"};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            std::string name = c.name;
            // One capture for each name, so that a reason logged for an earlier name cannot
            // satisfy this case and a written file can be shown to log nothing.
            StderrCapture capture;
            loadedLibrary().createFailureLogFile(name);
            if (c.logged == nullptr) {
                expected.push_back(name + ".failure.version");
                EXPECT_EQ(capture.text(), "");
            } else {
                EXPECT_NE(
                    capture.text().find("Failure file of " + name + " not written: " + c.logged),
                    std::string::npos)
                    << capture.text();
            }
        }
        // Names were added in case order; sorted they are the files of com10.so and console.so,
        // then diagconfig.xml.
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(directoryEntries(), expected);
        loadedLibrary().uninitialize(nullptr);
    });
}

TEST(FailureFile, AnExistingFileIsLeftAlone) {
    inFreshProcess([] {
        setEnvironment(true, true);
        // The content differs from the version text, so overwriting the file would show.
        writeFile("durizer.so.failure.version", "older");
        std::string name = "durizer.so";
        loadedLibrary().createFailureLogFile(name);
        EXPECT_EQ(readFile("durizer.so.failure.version"), "older");
    });
}

// Throws an int, which does not derive from std::exception, so the file must be written for
// failures without a message too.
char* throwingCallback(const char* eventText) {
    if (XmlObject(eventText).getAttribute("caption", "") == "Building Catalog") {
        throw 42;
    }
    return nullptr;
}

// Failed commands write the file of the command's component.
TEST(FailureFile, FailedCommandsWriteIt) {
    struct Case {
        const char* command;
        bool throwingHost;
        const char* written;
    };
    // An unknown tag and a throwing host both count as failures. A component with a path writes
    // nothing although its command fails, and a command that succeeds leaves no file.
    const Case cases[] = {
        {"<bogus component=\"durizer.so\"/>", false, "durizer.so.failure.version"},
        {"<catalog component=\"other.so\"/>", true, "other.so.failure.version"},
        {"<catalog component=\"../other.so\"/>", true, nullptr},
        {"<getDiagVersion component=\"durizer.so\"/>", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        inFreshProcess([&c] {
            setEnvironment(true, true);
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize("<config/>");
            lib.registerCallback(c.throwingHost ? &throwingCallback : &recordEvent);
            lib.send(c.command);
            std::vector<std::string> expected = {"diagconfig.xml"};
            if (c.written != nullptr) {
                expected.insert(expected.begin(), c.written);
                std::sort(expected.begin(), expected.end());
            }
            EXPECT_EQ(directoryEntries(), expected);
            // The parent directory is outside the listing compared above, so it needs a check of
            // its own.
            EXPECT_FALSE(hostFileExists("../other.so.failure.version"));
        });
    }
}

}  // namespace
