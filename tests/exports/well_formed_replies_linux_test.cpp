// Replies stay XML that a standard parser (xmllint) accepts, also when a command's tag or a
// device name from the system holds what XML cannot carry; replies that were XML keep their bytes.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system.h"
#include "library_host.h"
#include "xml/xml_object.h"

namespace {

constexpr const char* kConfig = R"(<configuration component="durizer.so"/>)";

// Whether xmllint reads the text as well-formed XML.
bool wellFormed(const std::string& text) {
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
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(kConfig);
            lib.registerCallback(&recordEvent);
            const std::string reply = lib.send(c.command);
            EXPECT_TRUE(wellFormed(reply)) << reply;
            const XmlObject error(reply);
            EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
            EXPECT_EQ(error.value, c.echoed);
            ASSERT_FALSE(recordedEvents.empty());
            EXPECT_TRUE(wellFormed(recordedEvents.back())) << recordedEvents.back();
            lib.uninitialize(nullptr);
        });
    }
}

TEST(WellFormedReplies, UnparsableCommandsQuoteTheParserAsXmlCharacters) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.registerCallback(&recordEvent);
        const std::string reply = lib.send("<\x01 x=1/>");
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
    std::filesystem::copy(
        std::string(DURIZER_FIXTURES_DIR) + "/sysfs-ps2", tree,
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks);
    writeFile((tree / "devices/platform/i8042/serio1/input/input1/name").string(), name + "\n");
    return tree.string();
}

TEST(WellFormedReplies, DeviceNamesFromTheSystemKeepToXmlCharacters) {
    struct Case {
        const char* label;
        std::string name;
        std::string caption;  // as the id reply gives it
    };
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
            setEnvironmentVariable("DURIZER_SYSFS_ROOT", treeWithMouseName(c.name).c_str());
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(kConfig);
            lib.registerCallback(&recordEvent);
            const std::string reply = lib.send(R"(<id component="durizer.so"/>)");
            EXPECT_TRUE(wellFormed(reply)) << reply;
            const XmlObject identified(reply);
            ASSERT_EQ(identified.children.size(), 1u) << reply;
            EXPECT_EQ(identified.children[0].getAttribute("caption", ""), c.caption);
            for (const std::string& event : recordedEvents) {
                EXPECT_TRUE(wellFormed(event)) << event;
            }
            lib.uninitialize(nullptr);
        });
    }
}

// The texts of the given documents that xmllint does not read as well-formed XML, with its
// complaints; empty when every one is well-formed. One xmllint run checks them all.
std::string notWellFormed(const std::vector<std::string>& texts) {
    std::string files;
    for (size_t i = 0; i < texts.size(); ++i) {
        const std::string name = "checked-" + std::to_string(i) + ".xml";
        writeFile(name, texts[i]);
        files += " " + name;
    }
    if (texts.empty() || std::system(("xmllint --noout" + files + " 2>lint.txt").c_str()) == 0) {
        return "";
    }
    return readFile("lint.txt").substr(0, 3000);  // the first complaints say enough
}

std::vector<std::string> nonEmpty(const std::vector<std::string>& texts) {
    std::vector<std::string> kept;
    for (const std::string& text : texts) {
        if (!text.empty()) {
            kept.push_back(text);
        }
    }
    return kept;
}

std::string dictionaryEntry(const std::string& english, const std::string& translated) {
    return "<entry><key>" + english + "</key><value>" + translated + "</value></entry>";
}

// Error maps of the front end and of the pointer test, whose repair advice and code are `text`.
std::string errorMapWith(const std::string& text) {
    return "<errors><repair name=\"r\">" + text + "</repair>" +
           "<message name=\"m1\">Device not found</message>"
           "<message name=\"m2\">USB Mouse Detected</message>"
           "<message name=\"m3\">Invalid Command</message>"
           "<device class=\"frontEnd\"><test name=\"frontEnd\">"
           "<error message=\"m1\" repair=\"r\" code=\"" +
           text +
           "\"/><error message=\"m3\" repair=\"r\" code=\"1\"/></test></device>"
           "<device class=\"mouseDevice\"><test name=\"pointerTest\">"
           "<error message=\"m2\" repair=\"r\" code=\"2\"/></test></device></errors>";
}

// Translations of texts that reach replies and events as element text (the question of the
// USB check) and as attributes (captions), all of them `text`.
std::string dictionaryWith(const std::string& text) {
    return "<dictionary>" + dictionaryEntry("USB Mouse is detected, Please unplug it.", text) +
           dictionaryEntry("Mouse", text) + dictionaryEntry("Building Catalog", text) +
           dictionaryEntry("OK", text) + dictionaryEntry("Error", text) + "</dictionary>";
}

// Sessions over the desktop with a PS/2 mouse and a USB boot mouse, off-line, so that the
// pointer test's USB check asks its question and fails without opening a window.
void startSessionWithTexts(const std::string& dictionary, const std::string& errorMap) {
    writeFile("durizer.de.xml", dictionary);
    writeFile("durizer.err.xml", errorMap);
    setEnvironmentVariable("KESTRIX_CD", "1");
    setEnvironmentVariable("VORPEL", nullptr);
    setEnvironmentVariable("DURIZER_SYSFS_ROOT",
                           (std::string(DURIZER_FIXTURES_DIR) + "/e2e-usb-mouse").c_str());
    LoadedLibrary& lib = loadedLibrary();
    lib.initializeTranslator("de");
    lib.initialize(kConfig);
    lib.registerCallback(&recordEvent);
}

TEST(WellFormedReplies, HostileDictionaryAndErrorMapTextsReachTheHostAsXmlCharacters) {
    struct Case {
        const char* label;
        std::string text;         // in the dictionary and the error map
        std::string inText;       // as element text in replies and events
        std::string inAttribute;  // as an attribute (cut at a control character, as always)
    };
    const std::vector<Case> cases = {
        {"control character", "Achtung\x01!", "Achtung?!", "Achtung"},
        {"escape sequences", "\x1b[31mrot\x1b[0m", "?[31mrot?[0m", ""},
        {"Latin-1",
         "Pr\xfc"
         "fung",
         "Pr?fung", "Pr?fung"},
        {"0xFF",
         "a\xff"
         "b",
         "a?b", "a"},
        {"broken sequence", "\xc3(", "?(", "?("},
        {"surrogate", "x\xed\xa0\x80", "x???", "x???"},
        {"U+FFFF", "x\xef\xbf\xbf", "x?", "x?"},
        {"UTF-8 keeps its bytes",
         "Pr\xc3\xbc"
         "fung \xe2\x82\xac",
         "Pr\xc3\xbc"
         "fung \xe2\x82\xac",
         "Pr\xc3\xbc"
         "fung \xe2\x82\xac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        inFreshProcess([&c] {
            startSessionWithTexts(dictionaryWith(c.text), errorMapWith(c.text));
            LoadedLibrary& lib = loadedLibrary();
            std::vector<std::string> replies;
            replies.push_back(lib.send(R"(<catalog component="durizer.so"/>)"));
            replies.push_back(lib.send(R"(<id component="durizer.so"/>)"));
            replies.push_back(lib.send(R"(<runTest device="nope" test="x"/>)"));
            replies.push_back(lib.send("<bogus/>"));
            replies.push_back(lib.send(
                R"(<runTest device="mouse0" test="pointerTest" checkUSBMouse="1" retries="0"/>)"));
            EXPECT_EQ(notWellFormed(replies), "");
            EXPECT_EQ(notWellFormed(recordedEvents), "");

            const XmlObject catalog(replies[0]);
            ASSERT_EQ(catalog.children.size(), 1u) << replies[0];
            EXPECT_EQ(catalog.children[0].getAttribute("caption", ""), c.inAttribute);
            const XmlObject notFound(replies[2]);
            const XmlObject* repair = notFound.queryFirst("error/repairAction", "");
            ASSERT_NE(repair, nullptr) << replies[2];
            EXPECT_EQ(repair->value, c.inText);
            // A code cut to nothing leaves the error's own.
            EXPECT_EQ(notFound.queryFirst("error", "")->getAttribute("errorCode", ""),
                      c.inAttribute.empty() ? "000000" : c.inAttribute);
            const XmlObject usbFailure(replies[4]);
            const XmlObject* usbRepair = usbFailure.queryFirst("error/repairAction", "");
            ASSERT_NE(usbRepair, nullptr) << replies[4];
            EXPECT_EQ(usbRepair->value, c.inText);
            size_t prompts = 0;
            for (const std::string& event : recordedEvents) {
                const XmlObject parsed(event);
                if (parsed.name == "diagPrompt") {
                    ++prompts;
                    EXPECT_EQ(parsed.value.substr(0, c.inText.size()), c.inText) << event;
                }
            }
            EXPECT_EQ(prompts, 1u);
            lib.uninitialize(nullptr);
        });
    }
}

// A byte for hostile attribute values and texts: letters, markup written as references,
// control characters, Latin-1 and broken or complete UTF-8, U+FFFF.
std::string hostilePiece(uint32_t pick) {
    static const char* const pieces[] = {
        "a",
        "mouse0",
        "pointerTest",
        "1",
        " ",
        "&amp;",
        "&lt;",
        "&quot;",
        "&#10;",
        "\x01",
        "\x1b",
        "\x7f",
        "\xe9",
        "\xff",
        "\xc3",
        "\xc3\xa9",
        "\xe2\x82\xac",
        "\xef\xbf\xbf",
        "\xed\xa0\x80",
        "\xf0\x9f\x96\xb1",
        "'",
        ">",
    };
    return pieces[pick % (sizeof pieces / sizeof pieces[0])];
}

// Commands over the real tags with attribute values and texts made of hostile pieces.
std::vector<std::string> hostileCommands(size_t count) {
    static const char* const tags[] = {"catalog",        "id",           "runTest",
                                       "cancelTest",     "runDiagnosis", "deviceAction",
                                       "getDiagVersion", "diagRunBegin", "bogus"};
    static const char* const attributes[] = {"device",  "test",          "component",
                                             "retries", "checkUSBMouse", "value"};
    std::mt19937 random(24);
    auto pieces = [&random](uint32_t most) {
        std::string text;
        for (uint32_t n = random() % (most + 1); n > 0; --n) {
            text += hostilePiece(random());
        }
        return text;
    };
    std::vector<std::string> commands;
    for (size_t i = 0; i < count; ++i) {
        const std::string tag = tags[random() % (sizeof tags / sizeof tags[0])];
        std::string command = "<" + tag;
        for (uint32_t n = random() % 4; n > 0; --n) {
            command += std::string(" ") + attributes[random() % 6] + "=\"" + pieces(6) + "\"";
        }
        command += ">" + pieces(4) + "<diagRun name=\"" + pieces(3) + "\"/></" + tag + ">";
        commands.push_back(command);
    }
    return commands;
}

// Random commands against hostile texts everywhere: every reply and event is XML.
TEST(WellFormedReplies, RandomHostileCommandsWithHostileTextsGiveXmlOnly) {
    inFreshProcess([] {
        const std::string hostile = "H\xe9\x01\xef\xbf\xbf\xc3";
        startSessionWithTexts(dictionaryWith(hostile), errorMapWith(hostile));
        LoadedLibrary& lib = loadedLibrary();
        std::vector<std::string> replies;
        for (const std::string& command : hostileCommands(600)) {
            replies.push_back(lib.send(command));
        }
        EXPECT_EQ(notWellFormed(nonEmpty(replies)), "");
        EXPECT_EQ(notWellFormed(recordedEvents), "");
        lib.uninitialize(nullptr);
    });
}

}  // namespace
