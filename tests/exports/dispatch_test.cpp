// Commands through ExecuteXMLCommand: dispatch by tag, the error path for every kind of
// failure, re-entrant calls from the event callback and the debug flag.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "xml/xml_object.h"

namespace {

// The component named here comes back in the component attribute of error events, which the
// failure test below compares with the literal durizer.so, so the two must change together.
const char* const kConfig = R"(<config component="durizer.so"/>)";
// Compared byte for byte with replies, so a line feed after the closing tag would fail the tests
// that use it.
const char* const kVersionReply = "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>";

// EXPECT_EQ does not leave the function, so with no event an empty XmlObject is returned and the
// caller's checks fail on it, instead of front() being called on an empty vector, which is
// undefined.
XmlObject onlyEvent() {
    EXPECT_EQ(recordedEvents.size(), 1u);
    return recordedEvents.empty() ? XmlObject() : XmlObject(recordedEvents.front());
}

TEST(Dispatch, CommandTagsMatchWithoutRegardToCase) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        struct Case {
            const char* command;
            const char* replyTag;  // empty: the empty reply
        };
        // The whole tag has to match: getdiagversionX has one letter too many and gives an error,
        // so a comparison by prefix would be caught here. An action for a device that does not
        // exist still gets the empty reply.
        const Case cases[] = {
            {"<getDiagVersion/>", "diagVersion"},
            {"<GETDIAGVERSION/>", "diagVersion"},
            {"<GetDiagVersion/>", "diagVersion"},
            {"<getdiagversionX/>", "error"},
            {"<diagRunBegin/>", ""},
            {"<DIAGRUNEND/>", ""},
            {"<deviceAction device=\"nothing\"/>", ""},
            {"<Catalogue/>", "error"},
        };
        lib.registerCallback(&recordEvent);
        for (const Case& c : cases) {
            const std::string reply = lib.send(c.command);
            // The empty reply is compared as raw text, because a parsed root without a name would
            // not prove that the reply holds no characters.
            if (*c.replyTag == '\0') {
                EXPECT_EQ(reply, "") << c.command;
            } else {
                EXPECT_EQ(XmlObject(reply).name, c.replyTag) << c.command;
            }
        }
    });
}

TEST(Dispatch, VersionNeedsNoCallbackAndSendsNoEvent) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        // Sent before a callback is registered and again after, the second time with a component
        // other than the configured one; both replies must be identical.
        EXPECT_EQ(lib.send("<getDiagVersion/>"), kVersionReply);
        lib.registerCallback(&recordEvent);
        EXPECT_EQ(lib.send("<getDiagVersion component=\"x.so\"/>"), kVersionReply);
        EXPECT_TRUE(recordedEvents.empty());
    });
}

// The error reply, the one "Error" event and its description for each kind of failure.
TEST(Dispatch, EveryFailureBecomesAnErrorReplyAndAnErrorEvent) {
    struct Case {
        const char* command;
        const char* caption;
        const char* detailStart;  // the error's text begins with it
    };
    // The first two commands parse but have an unknown tag, and the detail starts with that tag;
    // the others fail in the parser, and the detail starts with the place. For <0a/> the reported
    // position 5 is at the end of the tag, not at the digit right behind the bracket.
    const Case cases[] = {
        {"<bogus/>", "Invalid Command", "bogus"},
        {"<catalogs component=\"durizer.so\"/>", "Invalid Command", "catalogs"},
        {"<bogus", "Invalid Command", "XML Parsing Error (line"},
        {"just text", "Invalid Command", "XML Parsing Error (line"},
        {"<0a/>", "Invalid Command", "XML Parsing Error (line 1, position 5) Invalid tag name"},
        {"<9a/>", "Invalid Command", "XML Parsing Error (line 1, position 5) Invalid tag name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A process for each case lets recordedEvents start empty, which onlyEvent relies on when
        // it demands exactly one event.
        inFreshProcess([&c] {
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(kConfig);
            lib.registerCallback(&recordEvent);
            const XmlObject error(lib.send(c.command));
            EXPECT_EQ(error.name, "error");
            EXPECT_EQ(error.getAttribute("caption", ""), c.caption);
            EXPECT_EQ(error.getAttribute("errorCode", ""), "000000");
            // With start position 0, rfind can match at index 0 or not at all, so this is a
            // "begins with" test that does not search the rest of the text.
            EXPECT_EQ(error.value.rfind(c.detailStart, 0), 0u) << error.value;

            const XmlObject event = onlyEvent();
            EXPECT_EQ(event.name, "diagEvent");
            EXPECT_EQ(event.getAttribute("component", ""), "durizer.so");
            EXPECT_EQ(event.getAttribute("caption", ""), "Error");
            // Built from the reply's own text, so reply and event must agree; for <bogus/> the
            // description begins "000000 - ;bogus".
            EXPECT_EQ(event.getAttribute("description", ""), "000000 - ;" + error.value);
        });
    }
}

TEST(Dispatch, ErrorRepliesComeAlsoWithoutCallback) {
    // Three ways into the error path: a tag that is unknown, a text that does not parse, and the
    // empty text, whose root has no name.
    for (const char* command : {"<bogus/>", "<bogus", ""}) {
        SCOPED_TRACE(command);
        inFreshProcess([command] {
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(kConfig);
            const XmlObject error(lib.send(command));
            EXPECT_EQ(error.name, "error");
            EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
        });
    }
}

// A failure that is not an MdaError: the host's callback throws through the library.
char* throwOnBuildingCatalog(const char* eventText) {
    // Recorded before the throw, so the event that sets off the failure is counted as well.
    recordedEvents.emplace_back(eventText);
    // The throw is tied to this caption because the "Error" event that reports the failure comes
    // through the same callback and has to return normally.
    if (XmlObject(eventText).getAttribute("caption", "") == "Building Catalog") {
        throw std::runtime_error("host failure");
    }
    return nullptr;
}

TEST(Dispatch, OtherFailuresBecomeAnInternalError) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.registerCallback(&throwOnBuildingCatalog);
        const XmlObject error(lib.send("<catalog component=\"durizer.so\"/>"));
        EXPECT_EQ(error.name, "error");
        EXPECT_EQ(error.getAttribute("caption", ""), "Varnel Diagnostics internal error");
        EXPECT_EQ(error.value, "host failure");
        // Entry 0 is the "Building Catalog" event that threw and entry 1 the "Error" event. ASSERT
        // stops here if the second is missing, before it is indexed.
        ASSERT_EQ(recordedEvents.size(), 2u);
        const XmlObject event(recordedEvents[1]);
        EXPECT_EQ(event.getAttribute("caption", ""), "Error");
        EXPECT_EQ(event.getAttribute("description", ""), "000000 - ;host failure");
        // The component is still usable.
        EXPECT_EQ(lib.send("<getDiagVersion/>"), kVersionReply);
    });
}

// A host that sends a command from inside an event: the inner reply stays valid while the
// outer command runs, and both are released newest first.
std::vector<char*> innerReplies;

// Keeps the raw pointer and does not release it, so that the test can look at the buffer after the
// outer command has returned. The version command sends no event itself, so the callback does not
// call itself again.
char* commandFromEvent(const char* eventText) {
    recordedEvents.emplace_back(eventText);
    innerReplies.push_back(loadedLibrary().executeCommand("<getDiagVersion/>"));
    return nullptr;
}

TEST(Dispatch, CommandsFromInsideAnEventAreAnswered) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.registerCallback(&commandFromEvent);
        // The unknown tag raises one "Error" event, so the callback runs once and the inner reply
        // is handed out before the outer one. That makes the outer reply the newest and the first
        // to be released.
        char* outer = lib.executeCommand("<bogus/>");
        ASSERT_EQ(innerReplies.size(), 1u);
        ASSERT_NE(outer, nullptr);
        EXPECT_STREQ(innerReplies[0], kVersionReply);
        EXPECT_EQ(XmlObject(outer).getAttribute("caption", ""), "Invalid Command");
        lib.freeLastCommandResult();  // the outer reply, handed out last
        EXPECT_STREQ(innerReplies[0], kVersionReply);
        lib.freeLastCommandResult();
    });
}

// Debug output shows whether the flag is on: a configuration that Uninitialize cannot read is
// logged.
TEST(Dispatch, DebugFlagIsSetByInitializeAndNeverCleared) {
    struct Case {
        std::vector<const char*> configs;  // given to Initialize in turn
        bool debugOutput;
    };
    // In the third and fourth cases the last configuration omits the flag or sets it to 0, and
    // output still appears. The value "true" does not switch it on, unlike "1".
    const Case cases[] = {
        {{kConfig}, false},
        {{R"(<config debugEnabled="1"/>)"}, true},
        {{R"(<config debugEnabled="1"/>)", kConfig}, true},
        {{R"(<config debugEnabled="1"/>)", R"(<config debugEnabled="0"/>)"}, true},
        {{R"(<config debugEnabled="true"/>)"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.configs.back());
        inFreshProcess([&c] {
            LoadedLibrary& lib = loadedLibrary();
            StderrCapture capture;
            for (const char* config : c.configs) {
                lib.initialize(config);
            }
            lib.uninitialize("<config");
            // Compares two booleans, so a line that appears with the flag off fails just as a
            // missing one does with it on.
            EXPECT_EQ(capture.text().find("state not saved") != std::string::npos, c.debugOutput)
                << capture.text();
        });
    }
}

// The parser writes its line to the debug log once for a command text that does not parse.
TEST(DebugLog, AnUnparsableCommandIsLoggedOnce) {
    for (const char* command : {"<catalog", "<a x=1/>", "text"}) {
        SCOPED_TRACE(command);
        inFreshProcess([command] {
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(R"(<configuration component="durizer.so" debugEnabled="1"/>)");
            lib.registerCallback(&recordEvent);
            // Starts after Initialize, so the count below covers what the command logs and not the
            // configuration.
            StderrCapture capture;
            const std::string reply = lib.send(command);
            EXPECT_EQ(XmlObject(reply).getAttribute("caption", ""), "Invalid Command");
            const std::string log = capture.text();
            size_t lines = 0;
            // Moves on one character past each hit, so each marker counts once; a second parse of
            // the same command would give 2.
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
