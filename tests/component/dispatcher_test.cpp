#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <stdexcept>
#include <string>
#include <vector>

#include "../model/model_fixtures.h"
#include "component/component.h"
#include "environment/run_environment.h"
#include "host/system.h"
#include "support/temporary_directory.h"
#include "text/mda_error.h"
#include "time_form.h"
#include "xml/xml_object.h"

namespace {

// Records which handler the dispatcher chose; the run handlers are replaced by markers.
class DispatchComponent : public FixtureComponent {
  public:
    // One entry per handler call, with the attribute that identifies the command where there is
    // one, as in "runTest t1".
    std::vector<std::string> calls;
    std::string runTestReply = "<testResult currentState=\"passed\"/>\n";
    // Makes runTest throw a std::logic_error, which stands for a failure that is not one of the
    // program's own error types.
    bool throwForeign = false;

    std::string catalog() override {
        calls.push_back("catalog");
        // The fixture's handler still does the work, so its events, its flag and failCatalog stay
        // in effect behind the log entry.
        return FixtureComponent::catalog();
    }
    std::string identify() override {
        calls.push_back("identify");
        return FixtureComponent::identify();
    }
    std::string runTest(XmlObject& command) override {
        calls.push_back("runTest " + command.getAttribute("test", ""));
        if (throwForeign) {
            throw std::logic_error("foreign");
        }
        return runTestReply;
    }
    std::string cancelTest(XmlObject& /*command*/) override {
        calls.push_back("cancelTest");
        return "<diagOutput/>\n";
    }
    std::string runDiagnosis(XmlObject& /*command*/) override {
        calls.push_back("runDiagnosis");
        return "<diagnosisResult/>\n";
    }
    void diagRunBegin(XmlObject& runElement) override {
        // The element passed in is the inner diagRun, not the whole command, so the id is read
        // straight from it.
        calls.push_back("diagRunBegin " + runElement.getAttribute("id", ""));
    }
    void diagRunEnd(XmlObject& runElement) override {
        calls.push_back("diagRunEnd " + runElement.getAttribute("id", ""));
    }
};

class DispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override {
        recordedEvents().clear();
        component.eventCallback = recordEvent;
        component.componentName = "durizer.so";
    }

    DispatchComponent component;
    // Declared after the component because members are built in order and destroyed in reverse:
    // the scope takes the component's address and must end before it.
    ScopedComponent scope{&component};
};

TEST_F(DispatcherTest, CommandTagsChooseTheirHandlerWithoutRegardToCase) {
    struct Case {
        const char* command;
        const char* call;  // empty: no handler of the table is called
        const char* reply;
    };
    // The last rows show how the run element is found: by tag without regard to case and not just
    // as first child, so DIAGRUN after another element gives "diagRunEnd 8". With no such child
    // the command does nothing and the reply is empty.
    const Case cases[] = {
        {"<catalog/>", "catalog", "<catResult/>\n"},
        {"<CATALOG/>", "catalog", "<catResult/>\n"},
        {"<Catalog/>", "catalog", "<catResult/>\n"},
        {"<iD/>", "identify", "<idResult/>\n"},
        {"<runtest test=\"t1\"/>", "runTest t1", "<testResult currentState=\"passed\"/>\n"},
        {"<CancelTest/>", "cancelTest", "<diagOutput/>\n"},
        {"<runDIAGNOSIS/>", "runDiagnosis", "<diagnosisResult/>\n"},
        {"<deviceAction device=\"none\"/>", "", ""},
        {"<getdiagversion/>", "", "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>"},
        {"<diagRunBegin><diagRun id=\"7\"/></diagRunBegin>", "diagRunBegin 7", ""},
        {"<diagRunEnd><other/><DIAGRUN id=\"8\"/></diagRunEnd>", "diagRunEnd 8", ""},
        {"<diagRunBegin><other/></diagRunBegin>", "", ""},
        {"<diagRunEnd/>", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        component.calls.clear();
        EXPECT_EQ(component.execute(c.command), c.reply);
        // An empty call means an empty log, not a log holding one empty string, so the two cases
        // are built apart.
        const std::vector<std::string> expected =
            c.call[0] == '\0' ? std::vector<std::string>{} : std::vector<std::string>{c.call};
        EXPECT_EQ(component.calls, expected);
    }
}

TEST_F(DispatcherTest, TagsThatAreNotCommandsAreInvalidCommands) {
    // Near misses on purpose: "catalogue" and "catalog2" begin with a command and "cat" is the
    // start of one, so a prefix match in either direction would fail here.
    for (const char* command : {"<catalogue/>", "<catalog2/>", "<cat/>", "<bogus x=\"1\"/>"}) {
        SCOPED_TRACE(command);
        recordedEvents().clear();
        component.calls.clear();
        const std::string tag = XmlObject(command).name;

        XmlObject reply(component.execute(command));

        EXPECT_TRUE(component.calls.empty());
        EXPECT_EQ(reply.name, "error");
        EXPECT_EQ(reply.getAttribute("caption", ""), "Invalid Command");
        EXPECT_EQ(reply.getAttribute("errorCode", ""), "000000");
        EXPECT_EQ(reply.value, tag);
        ASSERT_EQ(recordedEvents().size(), 1u);
        const XmlObject& event = recordedEvents()[0];
        EXPECT_EQ(event.name, "diagEvent");
        EXPECT_EQ(event.getAttribute("component", ""), "durizer.so");
        EXPECT_EQ(event.getAttribute("caption", ""), "Error");
        // The description joins the error code and the detail. For the tag "cat" it reads "000000
        // - ;cat", and with an empty detail it ends at the semicolon.
        EXPECT_EQ(event.getAttribute("description", ""), "000000 - ;" + tag);
    }
}

TEST_F(DispatcherTest, ErrorReplyIsTheErrorElementWithTimeAndCode) {
    const std::string reply = component.execute("<bogus/>");
    XmlObject parsed(reply);
    ASSERT_EQ(parsed.attributes.size(), 3u);
    EXPECT_EQ(parsed.attributes[0].name, "caption");
    EXPECT_EQ(parsed.attributes[1].name, "time");
    EXPECT_EQ(parsed.attributes[2].name, "errorCode");
    EXPECT_TRUE(isFixedTimeForm(parsed.attributes[1].value)) << parsed.attributes[1].value;
    // Parsing the reply and writing it again gives the same text, so nothing stands before or
    // after the error element.
    EXPECT_EQ(reply, parsed.toText());
}

// Without a callback, sending the error event fails as well. That second failure must not replace
// the first: the reply still says "Invalid Command" and not that the callback is missing.
TEST_F(DispatcherTest, ErrorReplyStillComesWhenTheErrorEventCannotBeSent) {
    component.eventCallback = nullptr;
    XmlObject reply(component.execute("<bogus/>"));
    EXPECT_EQ(reply.name, "error");
    EXPECT_EQ(reply.getAttribute("caption", ""), "Invalid Command");
    EXPECT_EQ(reply.value, "bogus");
}

TEST_F(DispatcherTest, HandlerErrorsBecomeErrorReplies) {
    component.failCatalog = true;
    XmlObject reply(component.execute("<catalog/>"));
    EXPECT_EQ(reply.name, "error");
    EXPECT_EQ(reply.getAttribute("caption", ""), "Catalog failed");
    // The first event is "Building Catalog", sent before the handler failed; the error event
    // follows at index 1.
    ASSERT_EQ(recordedEvents().size(), 2u);
    EXPECT_EQ(recordedEvents()[1].getAttribute("caption", ""), "Error");
    EXPECT_EQ(recordedEvents()[1].getAttribute("description", ""), "000000 - ;");
}

// Run once without a callback, where sending an event would fail, and once with one, where an
// event would be recorded.
TEST_F(DispatcherTest, GetDiagVersionSendsNoEventAndNeedsNoCallback) {
    component.eventCallback = nullptr;
    EXPECT_EQ(component.execute("<getDiagVersion/>"),
              "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
    component.eventCallback = recordEvent;
    component.execute("<getDiagVersion/>");
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(DispatcherTest, CatalogAnnouncesItselfAndRaisesTheFlagOnlyWhileItRuns) {
    EXPECT_EQ(component.execute("<catalog/>"), "<catResult/>\n");
    // The flag was up inside the handler and is down again after execute returns; both checks are
    // needed, since a flag that was never raised would pass the second alone.
    EXPECT_TRUE(component.flagSeenByCatalog);
    EXPECT_FALSE(component.buildingCatalog);
    ASSERT_EQ(recordedEvents().size(), 1u);
    const XmlObject& event = recordedEvents()[0];
    ASSERT_EQ(event.attributes.size(), 3u);
    EXPECT_EQ(event.attributes[0].name, "component");
    EXPECT_EQ(event.attributes[1].name, "caption");
    EXPECT_EQ(event.attributes[1].value, "Building Catalog");
    EXPECT_EQ(event.attributes[2].name, "description");
    // The description attribute is present though empty, which the count of three above confirms.
    EXPECT_EQ(event.attributes[2].value, "");

    component.execute("<id/>");
    EXPECT_EQ(recordedEvents().back().getAttribute("caption", ""), "Device Discovery Started");
}

TEST_F(DispatcherTest, CatalogFlagIsClearedOnEveryWayOut) {
    // No callback: the "Building Catalog" event itself fails.
    component.eventCallback = nullptr;
    // The failure comes from sending the announcement, so the caption is the channel's error and
    // not the catalog's.
    XmlObject noCallback(component.execute("<catalog/>"));
    EXPECT_EQ(noCallback.getAttribute("caption", ""), "Event callback not registered!");
    EXPECT_FALSE(component.buildingCatalog);

    component.eventCallback = recordEvent;
    component.failCatalog = true;
    component.execute("<catalog/>");
    // Shows that this time the handler was reached, so the flag is cleared after a throw from
    // inside it too.
    EXPECT_TRUE(component.flagSeenByCatalog);
    EXPECT_FALSE(component.buildingCatalog);
}

// The text without a closing bracket fails while being parsed, before a handler is chosen. Neither
// failure becomes an error reply or an error event, so callers of execute must be ready to catch
// both.
TEST_F(DispatcherTest, ParseFailuresAndForeignFailuresAreLeftToTheCaller) {
    EXPECT_THROW(component.execute("<catalog"), std::runtime_error);
    component.throwForeign = true;
    EXPECT_THROW(component.execute("<runTest/>"), std::logic_error);
    EXPECT_TRUE(recordedEvents().empty());
}

TEST_F(DispatcherTest, DeviceActionReachesTheNamedDeviceOnly) {
    class ActionDevice : public FixtureDevice {
      public:
        using FixtureDevice::FixtureDevice;
        // Both devices write to one log, so a single entry at the end proves that pad0 was not
        // called.
        std::vector<std::string>* log = nullptr;
        void deviceAction(XmlObject& command) override {
            log->push_back(name + " " + command.getAttribute("action", ""));
        }
    };
    std::vector<std::string> log;
    auto* first = new ActionDevice("pad0");
    auto* second = new ActionDevice("pad1");
    first->log = &log;
    second->log = &log;
    component.devices.insert(first);
    component.devices.insert(second);

    EXPECT_EQ(component.execute("<DeviceAction device=\"pad1\" action=\"reset\"/>"), "");
    // An unknown device is no error: the reply is empty, just as for a device that was found.
    EXPECT_EQ(component.execute("<deviceAction device=\"pad9\" action=\"reset\"/>"), "");
    EXPECT_EQ(log, std::vector<std::string>{"pad1 reset"});
}

// In the factory boot-CD environment a failed run and any error reply leave the failure file
// named after the command's component attribute.
TEST_F(DispatcherTest, FailedRunsAndErrorsWriteTheFailureFile) {
    ScopedWorkDir dir;
    dir.write("diagconfig.xml", "<diag><factory/></diag>");
    setEnvironmentVariable("KESTRIX_CD", "1");
    // The environment is reset after both the configuration file and the variable are in place, so
    // that it is worked out anew from them.
    resetRunEnvironmentForTesting();
    struct Case {
        const char* command;
        const char* runTestReply;
        bool written;
    };
    // Each row has its own component name, so a file left by one row cannot satisfy another. The
    // c.so reply has no currentState and still leaves a file, so the word "failed" counts outside
    // that attribute too.
    const Case cases[] = {
        {"<runTest component=\"a.so\"/>", "<testResult currentState=\"passed\"/>\n", false},
        {"<runTest component=\"b.so\"/>", "<testResult currentState=\"failed\"/>\n", true},
        {"<runTest component=\"c.so\"/>", "<testResult>not failed yet</testResult>\n", true},
        {"<bogus component=\"d.so\"/>", "", true},
        {"<getDiagVersion component=\"e.so\"/>", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        component.runTestReply = c.runTestReply;
        component.execute(c.command);
        const std::string name = XmlObject(c.command).getAttribute("component", "");
        EXPECT_EQ(std::filesystem::exists(dir.path() / (name + ".failure.version")), c.written);
    }
    // Put back for the tests that follow in this process. The checks in the loop are EXPECT, which
    // does not return early, so a failed check still gets here.
    setEnvironmentVariable("KESTRIX_CD", nullptr);
    resetRunEnvironmentForTesting();
}

TEST(EventChannelTest, WithoutCallbackSendingFails) {
    FixtureComponent component;
    try {
        component.sendEvent("<diagEvent/>");
        // Reached when nothing was thrown; without it a silent sendEvent would let the test pass.
        FAIL() << "no error";
    } catch (const MdaError& error) {
        EXPECT_EQ(error.caption, "Event callback not registered!");
        EXPECT_EQ(error.detail, "");
    }
}

TEST(EventChannelTest, RepliesAreCopiedAndNullIsEmpty) {
    recordedEvents().clear();
    FixtureComponent component;
    component.eventCallback = recordEvent;
    // recordEvent answers with null, which arrives as an empty string.
    EXPECT_EQ(component.sendEvent("<ping/>"), "");
    // The host's buffer is released by the channel; the sanitizer build checks it is once.
    component.eventCallback = answerEvent;
    EXPECT_EQ(component.sendEvent("<ping/>"), "<answer value=\"1\"/>");
    ASSERT_EQ(recordedEvents().size(), 2u);
    EXPECT_EQ(recordedEvents()[1].name, "ping");
}

TEST(EventChannelTest, DiagEventCarriesComponentCaptionAndDescriptionUntranslated) {
    recordedEvents().clear();
    FixtureComponent component;
    component.componentName = "durizer.so";
    component.eventCallback = answerEvent;
    component.sendDiagEvent("Caption & more", "a \"quoted\" text");
    ASSERT_EQ(recordedEvents().size(), 1u);
    // The ampersand and the quotes are escaped once, when the element is written as text; the
    // caller passes them plain.
    EXPECT_EQ(recordedEvents()[0].toText(),
              "<diagEvent component=\"durizer.so\" caption=\"Caption &amp; more\" "
              "description=\"a &quot;quoted&quot; text\"/>\n");
}

}  // namespace
