// What docs/protocol.md and the header promise a host beyond the commands themselves: which
// texts end with a line feed, UTF-8 passing through unchanged, the run-environment variables
// read at each call, and a reply received inside the callback released there.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system.h"
#include "library_host.h"
#include "xml/xml_object.h"

namespace {

constexpr const char* kConfig = R"(<config component="durizer.so"/>)";
const std::string kSavedAnswer = std::string(DURIZER_FIXTURES_DIR) + "/wmi-ps2/answer.xml";

bool endsWithLineFeed(const std::string& text) {
    return !text.empty() && text.back() == '\n';
}

// One mouse from a saved answer, in both builds; off-line, so that it offers the pointer test.
void useOneOffLineMouse() {
    setEnvironmentVariable("DURIZER_WMI_ANSWER", kSavedAnswer.c_str());
    setEnvironmentVariable("KESTRIX_CD", "1");
    setEnvironmentVariable("VORPEL", nullptr);
    setEnvironmentVariable("DISPLAY", nullptr);
}

TEST(HostContract, EveryReplyAndEventEndsWithALineFeedButTheVersionAndTheEmptyReplies) {
    enum class End { lineFeed, none, empty };
    struct Case {
        const char* command;
        End end;
    };
    const Case cases[] = {
        {"<catalog/>", End::lineFeed},
        {"<id/>", End::lineFeed},
        {"<runDiagnosis device=\"mouse0\"/>", End::lineFeed},
        {"<cancelTest device=\"mouse0\" test=\"pointerTest\"/>", End::lineFeed},
        {"<runTest device=\"mouse0\" test=\"pointerTest\" retries=\"9\"/>", End::lineFeed},
        {"<runTest device=\"mouse7\" test=\"pointerTest\"/>", End::lineFeed},
        {"<runDiagnosis device=\"mouse7\"/>", End::lineFeed},
        {"<bogus/>", End::lineFeed},
        {"<unclosed", End::lineFeed},
        {"<getDiagVersion/>", End::none},
        {"<deviceAction device=\"mouse0\"/>", End::empty},
        {"<diagRunBegin><diagRun/></diagRunBegin>", End::empty},
        {"<diagRunEnd><diagRun/></diagRunEnd>", End::empty},
    };
    inFreshProcess([&cases] {
        useOneOffLineMouse();
        LoadedLibrary& lib = loadedLibrary();
        EXPECT_TRUE(endsWithLineFeed(lib.send("<id/>")));  // before Initialize: an error
        lib.initialize(kConfig);
        EXPECT_TRUE(endsWithLineFeed(lib.registerCallback(&recordEvent)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.command);
            const std::string reply = lib.send(c.command);
            EXPECT_EQ(reply.empty(), c.end == End::empty) << reply;
            EXPECT_EQ(endsWithLineFeed(reply), c.end == End::lineFeed) << reply;
        }
        ASSERT_FALSE(recordedEvents.empty());
        for (const std::string& event : recordedEvents) {
            EXPECT_TRUE(endsWithLineFeed(event)) << event;
        }
        lib.uninitialize(nullptr);
    });
}

TEST(HostContract, Utf8TextsPassThroughUnchanged) {
    inFreshProcess([] {
        // "Gerät nicht gefunden", "Prüfen": UTF-8 from the dictionary, byte for byte.
        const std::string notFound = "Ger\xc3\xa4t nicht gefunden";
        writeFile("durizer.de.xml",
                  "<d><e><key>Device not found</key><value>" + notFound + "</value></e></d>");
        LoadedLibrary& lib = loadedLibrary();
        lib.initializeTranslator("de");
        lib.initialize(kConfig);
        lib.registerCallback(&recordEvent);
        const std::string device = "m\xc3\xa4us\xe2\x82\xac";  // "mäus€"
        const XmlObject result(
            lib.send("<runTest device=\"" + device + "\" test=\"pointerTest\"/>"));
        EXPECT_EQ(result.getAttribute("device", ""), device);
        ASSERT_FALSE(result.childrenNamed("error").empty());
        const XmlObject& error = *result.childrenNamed("error")[0];
        EXPECT_EQ(error.getAttribute("caption", ""), notFound);
        EXPECT_EQ(error.value, device);
        lib.uninitialize(nullptr);
    });
}

// Whether the devices of an id reply offer the pointer test.
bool idOffersTheTest(LoadedLibrary& lib) {
    const XmlObject reply(lib.send("<id/>"));
    return !reply.childrenNamed("device").empty() &&
           !reply.childrenNamed("device")[0]->childrenNamed("test").empty();
}

TEST(HostContract, RunEnvironmentVariablesAreReadAtEachCallNotAtInitialize) {
    inFreshProcess([] {
        useOneOffLineMouse();
        setEnvironmentVariable("KESTRIX_CD", nullptr);
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.registerCallback(&recordEvent);
        EXPECT_FALSE(idOffersTheTest(lib));
        // Set after Initialize, through the C runtime (setenv, _putenv_s): the next id sees it.
        setEnvironmentVariable("KESTRIX_CD", "1");
        EXPECT_EQ(lib.isOnline(), 0);
        EXPECT_TRUE(idOffersTheTest(lib));
        setEnvironmentVariable("KESTRIX_CD", nullptr);
        setEnvironmentVariable("VORPEL", "1");
        EXPECT_TRUE(idOffersTheTest(lib));
        setEnvironmentVariable("VORPEL", nullptr);
        EXPECT_EQ(lib.isOnline(), 1);
        EXPECT_FALSE(idOffersTheTest(lib));
        lib.uninitialize(nullptr);
    });
}

// A host that sends a command from inside an event and releases its reply right there.
const char* heldBefore = nullptr;
std::vector<std::string> innerReplies;

char* releaseInsideTheCallback(const char* eventText) {
    recordedEvents.emplace_back(eventText);
    char* inner = loadedLibrary().executeCommand("<getDiagVersion/>");
    innerReplies.emplace_back(inner != nullptr ? inner : "");
    loadedLibrary().freeLastCommandResult();
    return nullptr;
}

TEST(HostContract, ReplyReceivedInsideTheCallbackIsReleasedThere) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        // A reply the host still holds from before: the release inside the callback is not
        // its own (the sanitizer build reports any read of a released buffer below).
        heldBefore = lib.executeCommand("<getDiagVersion/>");
        lib.registerCallback(&releaseInsideTheCallback);
        const char* outer = lib.executeCommand("<bogus/>");
        ASSERT_FALSE(innerReplies.empty());
        EXPECT_EQ(innerReplies[0], "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        EXPECT_EQ(XmlObject(std::string(outer)).getAttribute("caption", ""), "Invalid Command");
        EXPECT_STREQ(heldBefore, "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        lib.freeLastCommandResult();  // the outer reply
        EXPECT_STREQ(heldBefore, "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        lib.freeLastCommandResult();
        lib.uninitialize(nullptr);
    });
}

}  // namespace
