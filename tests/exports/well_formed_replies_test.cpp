// Replies stay XML that a standard parser (xmllint) accepts, also when a command's tag or a
// device name from the system holds what XML cannot carry; replies that were XML keep their bytes.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system.h"
#include "library_host.h"
#include "xml/xml_object.h"

namespace {

// Feeds the library bytes that XML cannot carry, through command tags and through a device name in
// a copied sysfs tree, and checks the replies and recorded events. xmllint judges whether a text
// is well formed, while XmlObject reads the values to compare. The callback is registered after
// initialize and before the command, so that the events it causes are recorded too. Each case runs
// in a process of its own, which keeps events and environment settings apart.
constexpr const char* kConfig = R"(<configuration component="durizer.so"/>)";

// Whether xmllint reads the text as well-formed XML.
bool wellFormed(const std::string& text) {
    // The same file is overwritten on each call. A missing xmllint also gives a non-zero status
    // and so counts as not well formed.
    writeFile("checked.xml", text);
    return std::system("xmllint --noout checked.xml 2>/dev/null") == 0;
}

TEST(WellFormedReplies, InvalidCommandsEchoTheirTagAsXmlCharacters) {
    struct Case {
        const char* label;
        std::string command;
        std::string echoed;  // the error's text
    };
    const std::vector<Case> cases = {
        {"control characters", "<\x01\x02/>", "??"},
        {"escape in the tag", "<a\x1b/>", "a?"},
        {"bytes that are no UTF-8", "<\xff\xfe/>", "??"},
        {"a lone Latin-1 byte", "<caf\xe9/>", "caf?"},
        {"U+FFFF", "<a\xef\xbf\xbf/>", "a?"},
        {"UTF-8 stays as it is", "<caf\xc3\xa9/>", "caf\xc3\xa9"},
        {"a plain unknown tag", "<notACommand/>", "notACommand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        inFreshProcess([&c] {
            Library& lib = library();
            lib.initialize(kConfig);
            lib.registerCallback(&recordEvent);
            const std::string reply = lib.command(c.command);
            EXPECT_TRUE(wellFormed(reply)) << reply;
            const XmlObject error(reply);
            EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
            EXPECT_EQ(error.value, c.echoed);
            // Stops here when no event came, since back() on an empty vector is undefined.
            ASSERT_FALSE(recordedEvents.empty());
            EXPECT_TRUE(wellFormed(recordedEvents.back())) << recordedEvents.back();
            lib.uninitialize(nullptr);
        });
    }
}

TEST(WellFormedReplies, UnparsableCommandsQuoteTheParserAsXmlCharacters) {
    inFreshProcess([] {
        Library& lib = library();
        lib.initialize(kConfig);
        lib.registerCallback(&recordEvent);
        // The unquoted attribute value makes the parser fail, and the control characters in the
        // tag are there to get into the text it quotes.
        const std::string reply = lib.command("<\x01 x=1/>");
        EXPECT_TRUE(wellFormed(reply)) << reply;
        EXPECT_NE(XmlObject(reply).value.find("Single or double quote expected: 1"),
                  std::string::npos)
            << reply;
        lib.uninitialize(nullptr);
    });
}

// The laptop's PS/2 mouse with another name in a copy of its sysfs tree.
std::string treeWithMouseName(const std::string& name) {
    const std::filesystem::path tree = std::filesystem::current_path() / "sysfs";
    // Links are copied as links rather than followed, so the copy keeps the shape of the original
    // tree.
    std::filesystem::copy(
        std::string(DURIZER_FIXTURES_DIR) + "/sysfs-ps2", tree,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    // Replaces the name in the copy only, ending in a newline that the expected captions do not
    // contain.
    writeFile((tree / "devices/platform/i8042/serio1/input/input1/name").string(), name + "\n");
    return tree.string();
}

TEST(WellFormedReplies, DeviceNamesFromTheSystemKeepToXmlCharacters) {
    struct Case {
        const char* label;
        std::string name;
        std::string caption;  // as the id reply gives it
    };
    // In the broken sequence C3 announces a second byte, but 28 is a plain "(" and no
    // continuation; only C3 is replaced and the bracket survives, giving "Mouse ?(".
    const std::vector<Case> cases = {
        {"Latin-1", "Souris \xe9l\xe9gante", "Souris ?l?gante"},
        {"broken sequence", "Mouse \xc3\x28", "Mouse ?("},
        {"U+FFFE", "Mouse\xef\xbf\xbe", "Mouse?"},
        // An attribute ends at a control character, as it always did.
        {"control character", "Logi\x01tech", "Logi"},
        {"UTF-8", "Souris \xc3\xa9l\xc3\xa9gante", "Souris \xc3\xa9l\xc3\xa9gante"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        inFreshProcess([&c] {
            // Set before the library is first used in this process, so that its devices come from
            // the copied tree.
            setEnvironmentVariable("DURIZER_SYSFS_ROOT", treeWithMouseName(c.name).c_str());
            Library& lib = library();
            lib.initialize(kConfig);
            lib.registerCallback(&recordEvent);
            const std::string reply = lib.command(R"(<id component="durizer.so"/>)");
            EXPECT_TRUE(wellFormed(reply)) << reply;
            const XmlObject identified(reply);
            // Exactly one device is expected, and the check must stop the test before the first
            // child is read.
            ASSERT_EQ(identified.children.size(), 1u) << reply;
            EXPECT_EQ(identified.children[0].getAttribute("caption", ""), c.caption);
            for (const std::string& event : recordedEvents) {
                EXPECT_TRUE(wellFormed(event)) << event;
            }
            lib.uninitialize(nullptr);
        });
    }
}

// The parser writes its line to the debug log once for a command text that does not parse.
TEST(DebugLog, AnUnparsableCommandIsLoggedOnce) {
    // Three ways to fail: a tag that never closes, an attribute value without quotes, and text
    // with no tag at all.
    for (const char* command : {"<catalog", "<a x=1/>", "text"}) {
        SCOPED_TRACE(command);
        inFreshProcess([command] {
            Library& lib = library();
            lib.initialize(R"(<configuration component="durizer.so" debugEnabled="1"/>)");
            lib.registerCallback(&recordEvent);
            // Capturing starts only after the setup calls, so anything they log is not counted.
            StderrCapture capture;
            const std::string reply = lib.command(command);
            EXPECT_EQ(XmlObject(reply).getAttribute("caption", ""), "Invalid Command");
            const std::string log = capture.text();
            size_t lines = 0;
            // Counts the marker that opens the parser's log line, resuming one character past each
            // hit. A command parsed twice would give 2 and fail.
            for (size_t at = log.find("XML:'"); at != std::string::npos;
                 at = log.find("XML:'", at + 1)) {
                ++lines;
            }
            EXPECT_EQ(lines, 1u) << log;
            lib.uninitialize(nullptr);
        });
    }
}

}  // namespace
