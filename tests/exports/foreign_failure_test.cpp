// Failures of every kind raised inside a command, here by the host's callback: none reaches
// the host as an exception, and each gets the internal error reply with its "Error" event.

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "library_host.h"
#include "text/mda_error.h"
#include "xml/xml_object.h"

namespace {

// The callback is a plain function pointer and cannot capture, so the failure to raise is passed
// through this global. It must be set before the catalog command, since calling an empty
// std::function throws std::bad_function_call.
std::function<void()> raise;

char* raiseOnBuildingCatalog(const char* eventText) {
    recordedEvents.emplace_back(eventText);
    if (XmlObject(eventText).getAttribute("caption", "") == "Building Catalog") {
        raise();
    }
    return nullptr;
}

TEST(ForeignFailure, EveryKindBecomesTheInternalErrorReply) {
    struct Case {
        const char* what;
        std::function<void()> raise;
        const char* detail;  // null: not checked (the failure carries no message)
    };
    // The number and the C text have no what(), so their detail is left unchecked. The text of
    // bad_alloc differs between standard libraries and is therefore asked for here. The library's
    // own MdaWarning also ends as the internal error, not under its caption "Careful".
    const Case cases[] = {
        {"standard exception", [] { throw std::logic_error("broken invariant"); },
         "broken invariant"},
        {"exhausted memory", [] { throw std::bad_alloc(); }, std::bad_alloc().what()},
        {"number", [] { throw 42; }, nullptr},
        {"C text", [] { throw "text"; }, nullptr},
        {"warning", [] { throw MdaWarning("Careful", "detail"); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFreshProcess([&c] {
            raise = c.raise;
            LoadedLibrary& lib = loadedLibrary();
            lib.initialize(R"(<config component="durizer.so"/>)");
            lib.registerCallback(&raiseOnBuildingCatalog);
            const XmlObject error(lib.send("<catalog/>"));
            EXPECT_EQ(error.name, "error");
            EXPECT_EQ(error.getAttribute("caption", ""), "Varnel Diagnostics internal error");
            EXPECT_EQ(error.getAttribute("errorCode", ""), "000000");
            if (c.detail != nullptr) {
                EXPECT_EQ(error.value, c.detail);
            }
            // The "Building Catalog" event was recorded before the throw, so the "Error" event is
            // entry 1.
            ASSERT_EQ(recordedEvents.size(), 2u);
            const XmlObject event(recordedEvents[1]);
            EXPECT_EQ(event.getAttribute("caption", ""), "Error");
            // Also covers the kinds without a checked detail, because the expected text is taken
            // from the reply.
            EXPECT_EQ(event.getAttribute("description", ""), "000000 - ;" + error.value);
            EXPECT_EQ(lib.send("<getDiagVersion/>"),
                      "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        });
    }
}

// A null text is read as the empty text, whose root has no name.
TEST(ForeignFailure, NullCommandTextIsAnInvalidCommand) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(R"(<config component="durizer.so"/>)");
        lib.registerCallback(&recordEvent);
        char* reply = lib.executeCommand(nullptr);
        // Building a std::string from a null pointer is undefined, so the test stops here if there
        // is no reply.
        ASSERT_NE(reply, nullptr);
        // The braces matter: with parentheses the line would declare a function. The text is
        // copied into the string before the buffer is released.
        const XmlObject error{std::string(reply)};
        lib.freeLastCommandResult();
        EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
        // There is no tag name to report, so the event's description ends right after the
        // semicolon.
        EXPECT_EQ(error.value, "");
        ASSERT_EQ(recordedEvents.size(), 1u);
        EXPECT_EQ(XmlObject(recordedEvents[0]).getAttribute("description", ""), "000000 - ;");
    });
}

}  // namespace
