/*
 * Exercises the runTest and cancelTest commands: how often a test is tried, which error ends up in
 * the reply, how the device's busy flag is kept, and which events the host sees. Commands enter
 * through the component's dispatcher, the run calls the scripted body once per try, and the reply
 * is parsed back into an XmlObject. Afterwards the tests also read the state left on the test and
 * device objects. Because those objects outlive a single command, tests that send several commands
 * reset counters, bodies or callbacks in between.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "model/cpu_placement.h"
#include "platform/tick_count.h"
#include "run_fixture.h"
#include "support/temporary_directory.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

// Gives each test a fresh component with one device, mouse0, and one test on it, pointerTest.
// Unless a test replaces the body, a try returns false, so a run fails by default.
class TestRun : public RunFixture {
  protected:
    PlainDevice* device = nullptr;
    ScriptedTest* test = nullptr;

    void SetUp() override {
        // The base must run first: it creates the component that the device is added to.
        RunFixture::SetUp();
        device = addDevice("mouse0", "Mouse", "Mouse");
        test = addTest(device, "pointerTest");
    }

    // Sends a runTest command through the dispatcher; `attributes` go inside the tag.
    XmlObject runCommand(const std::string& attributes = "") {
        // The run is finished when execute returns, so callers can check the tries and the device
        // right afterwards. The attributes are pasted in as they stand, with quotes included by
        // the caller.
        return XmlObject(
            component->execute("<runTest device=\"mouse0\" test=\"pointerTest\" "
                               "component=\"comp\" " +
                               attributes + "/>"));
    }

    // Finds the first child with that name, or gives null. The pointer leads into the element, so
    // the caller must keep the parsed reply in a variable while using it; a temporary would be
    // gone at the end of the statement.
    static const XmlObject* child(const XmlObject& element, const std::string& childName) {
        for (const XmlObject& c : element.children) {
            if (c.name == childName) {
                return &c;
            }
        }
        return nullptr;
    }
};

// One retries attribute and what must become of it. A refused value still ends up in the test's
// retries field, which is why the expected text is listed separately from the number of tries.
struct RetryCase {
    const char* attributes;
    bool romTest;
    int expectedTries;
    const char* expectedRetries;  // the test's retries afterwards, as text
    bool outOfRange;
};

// A test gets one try more than its retries: "5" allows 6 tries. The range ends at 5, and "6" is
// refused before the first try. Text without a leading digit counts as the default of 1, hence 2
// tries, while "3a" is read as 3 and gives 4.
TEST_F(TestRun, RetriesDecideHowManyTriesAFailingTestGets) {
    const RetryCase cases[] = {
        {"", false, 2, "1", false},               // default "1"
        {"retries=\"0\"", false, 1, "0", false},  //
        {"retries=\"5\"", false, 6, "5", false},  //
        {"retries=\"6\"", false, 0, "6", true},   // above the range
        // Past any integer: saturates, so it is refused rather than wrapping round to 1.
        {"retries=\"18446744073709551617\"", false, 0, "2147483647", true},
        {"retries=\"-1\"", false, 2, "1", false},  // no leading digit
        {"retries=\"x\"", false, 2, "1", false},   //
        {"retries=\"3a\"", false, 4, "3", false},  // leading digits
        {"retries=\"6\"", true, 1, "0", false},    // a ROM test runs once, never out of range
        {"", true, 1, "0", false},                 //
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + (c.romTest ? " romTest" : ""));
        // All cases use the same test object, and its counter would otherwise add up across them.
        test->tries = 0;
        test->romTest = c.romTest;
        XmlObject reply = runCommand(c.attributes);
        EXPECT_EQ(test->tries, c.expectedTries);
        EXPECT_EQ(std::to_string(test->retries), c.expectedRetries);
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
        const XmlObject* error = child(reply, "error");
        ASSERT_NE(error, nullptr);
        // Both outcomes are failures with an error element, so the caption is what tells a refused
        // parameter from tries that merely returned false.
        EXPECT_EQ(error->getAttribute("caption", ""), c.outOfRange
                                                          ? "Parameter outside acceptable range"
                                                          : "Missing Error Description");
    }
}

TEST_F(TestRun, EachTryCarriesItsNumberInTheCommand) {
    // Two retries mean three tries, numbered from 1. The number is written into the command before
    // each try, so the body can read it there as well as from currentTry.
    runCommand("retries=\"2\"");
    EXPECT_EQ(test->currentTryAttributes, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(test->currentTry, 3);
}

TEST_F(TestRun, AnErrorOnAnEarlierTryIsDroppedWhenALaterTryPasses) {
    test->body = [](ScriptedTest& t, XmlObject&) {
        // The counter goes up before the body is called, so it is 1 during the first try. That try
        // throws, and the second, allowed by the default of one retry, passes.
        if (t.tries == 1) {
            throw MdaError("Left button not pressed", "x");
        }
        return true;
    };
    XmlObject reply = runCommand();
    EXPECT_EQ(test->tries, 2);
    EXPECT_EQ(reply.getAttribute("currentState", ""), "passed");
    EXPECT_EQ(reply.getAttribute("percentComplete", ""), "100");
    EXPECT_EQ(child(reply, "error"), nullptr);
}

TEST_F(TestRun, TheLastTrysErrorIsReportedWithDeviceAndProcessor) {
    uintptr_t available = dvmGetCpuAvailMask();
    // Narrowing the affinity to processor 0 gives the later check something to prove. With four
    // processors the mask goes from 15 to 1, and the run must leave it at 15 again. Where
    // processor 0 is not available, the step is skipped.
    if (available & 1) {
        dvmSetTaskAffinity(1);  // the record names the lowest processor of the process
    }
    // The return type has to be spelled out: a body that just throws would be deduced as void,
    // which does not fit a Try that returns bool.
    test->body = [](ScriptedTest&, XmlObject&) -> bool {
        throw MdaError("Left button not pressed", "x");
    };
    XmlObject reply = runCommand("retries=\"1\"");
    EXPECT_EQ(test->tries, 2);
    EXPECT_EQ(dvmGetTaskAffinity(), available);  // every processor given back

    const XmlObject* error = child(reply, "error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getAttribute("caption", ""), "Left button not pressed");
    if (available & 1) {
        // The text joins the device's description, the error's own detail and the processor, in
        // that order, separated by commas.
        EXPECT_EQ(error->value, "Mouse, x, Ran on CPU 0");
    } else {
        EXPECT_EQ(error->value,
                  "Mouse, x, Ran on CPU " + std::to_string(processorNumberOfMask(available)));
    }
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    EXPECT_EQ(reply.children.back().name, "error");  // the error comes last
}

// An empty part is dropped together with its comma, so the text starts straight at the processor
// instead of with stray separators.
TEST_F(TestRun, TheErrorTextLeavesOutAnEmptyDescriptionAndDetail) {
    device->description = "";
    test->body = [](ScriptedTest&, XmlObject&) -> bool { throw MdaError("Broken", ""); };
    XmlObject reply = runCommand("retries=\"0\"");
    const XmlObject* error = child(reply, "error");
    ASSERT_NE(error, nullptr);
    // The processor is not pinned in this test, so the expected number is taken from what the run
    // recorded.
    EXPECT_EQ(error->value, "Ran on CPU " + std::to_string(test->ranOnCpu));
}

TEST_F(TestRun, TriesThatOnlyReturnFalseFailWithMissingErrorDescription) {
    XmlObject reply = runCommand();
    const XmlObject* error = child(reply, "error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->getAttribute("caption", ""), "Missing Error Description");
    EXPECT_EQ(error->value, "");
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
}

// An exception that is not one of the program's own error types ends the run at once. The message
// is taken from a std::exception, a character pointer or a std::string; any other type, such as
// the int here, has no text to offer.
TEST_F(TestRun, ForeignExceptionsBecomeAnInternalError) {
    struct Case {
        std::function<void()> raise;
        const char* what;
    };
    const Case cases[] = {
        {[] { throw std::runtime_error("out of range"); }, "out of range"},
        {[] { throw "a character string"; }, "a character string"},
        {[] { throw std::string("a text object"); }, "a text object"},
        {[] { throw 42; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test->tries = 0;
        // Locking is switched on so that the busy check below means something: the device must be
        // released although the body left by an exception.
        test->locking = true;
        test->body = [&c](ScriptedTest&, XmlObject&) -> bool {
            c.raise();
            return true;
        };
        // Three retries would allow four tries, so a count of one shows that the run stopped and
        // did not merely run out.
        XmlObject reply = runCommand("retries=\"3\"");
        EXPECT_EQ(test->tries, 1);  // no further tries
        EXPECT_FALSE(device->busy);
        const XmlObject* error = child(reply, "error");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getAttribute("caption", ""), "Varnel Diagnostics internal error");
        // Unlike an empty MdaError detail, an empty message keeps its place here: for the int the
        // text reads "Mouse, mouse0, pointerTest, , Ran on CPU 0" if processor 0 was used.
        EXPECT_EQ(error->value, std::string("Mouse, mouse0, pointerTest, ") + c.what +
                                    ", Ran on CPU " + std::to_string(test->ranOnCpu));
    }
}

// Which error map an error meets tells the handlers apart: a front-end error is mapped as one,
// except when it comes from the last try, which reports it as a plain error of the device.
TEST_F(TestRun, ErrorsAreMappedByTheHandlerThatCatchesThem) {
    ScopedWorkDir dir;
    // Both device classes map the same three messages but to different codes, 1xx for the device
    // and 9xx for the front end. The errorCode in the reply therefore reveals which class the
    // handler looked in.
    dir.write("durizer.err.xml",
              "<errorMap>"
              "<message name='button'>Left button not pressed</message>"
              "<message name='range'>Parameter outside acceptable range</message>"
              "<message name='internal'>Varnel Diagnostics internal error</message>"
              "<device class='device'><test name='pointerTest'>"
              "<error message='button' code='101'/><error message='range' code='102'/>"
              "<error message='internal' code='103'/></test></device>"
              "<device class='frontEnd'><test name='frontEnd'>"
              "<error message='button' code='901'/><error message='range' code='902'/>"
              "<error message='internal' code='903'/></test></device>"
              "</errorMap>");
    // The order matters: old translator state is dropped first, then the translator is started,
    // and the map is loaded into it last.
    resetTranslatorForTesting();
    startTranslator("en");
    loadErrorMap("durizer");

    struct Case {
        const char* what;
        const char* attributes;
        std::function<bool(ScriptedTest&)> body;
        const char* caption;
        const char* code;
    };
    // The front-end case throws in both of its tries and still gets 101, since the last one is
    // reported as an error of the device. The out-of-range case has a body that would pass, but it
    // is refused before that body runs and gets 902.
    const Case cases[] = {
        {"error on the last try", "retries=\"0\"",
         [](ScriptedTest&) -> bool { throw MdaError("Left button not pressed", "x"); },
         "Left button not pressed", "101"},
        {"front-end error on the last try", "retries=\"1\"",
         [](ScriptedTest&) -> bool { throw FrontendError("Left button not pressed", "x"); },
         "Left button not pressed", "101"},
        {"retries out of range", "retries=\"6\"", [](ScriptedTest&) { return true; },
         "Parameter outside acceptable range", "902"},
        {"foreign exception", "", [](ScriptedTest&) -> bool { throw std::logic_error("bug"); },
         "Varnel Diagnostics internal error", "903"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's body takes just the test, so this wrapper drops the command argument. Holding
        // c by reference is enough because the body is called within the same pass of the loop.
        test->body = [&c](ScriptedTest& t, XmlObject&) { return c.body(t); };
        XmlObject reply = runCommand(c.attributes);
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
        const XmlObject* error = child(reply, "error");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->getAttribute("caption", ""), c.caption);
        EXPECT_EQ(error->getAttribute("errorCode", ""), c.code);
    }
    // The error map is shared by the whole program, so it is dropped before other tests run.
    resetTranslatorForTesting();
}

TEST_F(TestRun, ALockingTestKeepsTheDeviceBusyOnlyWhileItRuns) {
    test->locking = true;
    bool busyDuringTry = false;
    test->body = [&](ScriptedTest&, XmlObject&) {
        // The flag can be seen as set just from inside the try; once the command has returned, it
        // is already cleared again.
        busyDuringTry = device->busy;
        return true;
    };
    runCommand();
    EXPECT_TRUE(busyDuringTry);
    EXPECT_FALSE(device->busy);

    // The same body runs a second time and overwrites the recorded value, so the last check sees a
    // fresh sample, not the true from the first run.
    test->locking = false;
    runCommand();
    EXPECT_FALSE(busyDuringTry);
}

// The busy flag here belongs to somebody else, so the run must neither start nor clear it on the
// way out. The test is not a locking one, which shows that a busy device blocks such tests too.
// The host still gets one update, with the blocked state and 0 percent.
TEST_F(TestRun, ABusyDeviceAnswersBlockedAndStaysBusy) {
    device->busy = true;
    XmlObject reply = runCommand();
    EXPECT_EQ(test->tries, 0);
    EXPECT_TRUE(device->busy);
    EXPECT_EQ(reply.getAttribute("currentState", ""), "blocked");
    EXPECT_EQ(reply.getAttribute("percentComplete", ""), "0");
    std::vector<XmlObject> updates = eventsNamed("diagUpdate");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].getAttribute("currentState", ""), "blocked");
    EXPECT_EQ(updates[0].getAttribute("percentComplete", ""), "0");
}

TEST_F(TestRun, ACancelFromTheFirstProgressEventCancelsBeforeAnyTry) {
    std::string cancelReply;
    // The cancel command is sent from inside the host callback, nested in the runTest call that is
    // still going on. The first diagUpdate comes before the first try, so a cancel at that moment
    // must leave the count at 0. It also has to come after the run has cleared old cancel
    // requests, or it would be lost.
    host().respond = [&](const XmlObject& event) -> std::string {
        // The empty check sends the cancel once; later updates find the reply filled and do
        // nothing.
        if (event.name == "diagUpdate" && cancelReply.empty()) {
            cancelReply = theComponent->execute(
                "<cancelTest device=\"mouse0\" test=\"pointerTest\" component=\"comp\"/>");
        }
        return "";
    };
    XmlObject reply = runCommand("loop=\"4\" recordNum=\"9\"");
    EXPECT_EQ(test->tries, 0);
    EXPECT_EQ(reply.getAttribute("currentState", ""), "canceled");

    XmlObject cancel(cancelReply);
    EXPECT_EQ(cancel.name, "diagOutput");
    // The cancel command carries neither number, so 4 and 9 can have come just from the run in
    // progress.
    EXPECT_EQ(cancel.getAttribute("loop", ""), "4");
    EXPECT_EQ(cancel.getAttribute("recordNum", ""), "9");
    EXPECT_EQ(cancel.getAttribute("type", ""), "cancelTest");
    EXPECT_EQ(cancel.getAttribute("status", ""), "Success");
}

// A cancel does not interrupt a try; it is looked at when the try is over. It then outweighs the
// result, whether the try passed or returned false.
TEST_F(TestRun, ACancelDuringATryEndsTheRunCanceled) {
    // During the last try: canceled although the try passed.
    test->body = [](ScriptedTest& t, XmlObject&) {
        t.cancelRequested = true;
        return true;
    };
    EXPECT_EQ(runCommand("retries=\"0\"").getAttribute("currentState", ""), "canceled");
    EXPECT_EQ(test->tries, 1);

    // During an earlier try: the next one does not start.
    test->tries = 0;
    test->body = [](ScriptedTest& t, XmlObject&) {
        t.cancelRequested = true;
        return false;
    };
    // Three retries would allow four tries, but the run ends after the one that asked for the
    // cancel.
    EXPECT_EQ(runCommand("retries=\"3\"").getAttribute("currentState", ""), "canceled");
    EXPECT_EQ(test->tries, 1);
}

TEST_F(TestRun, AStaleCancelIsClearedByTheNextRun) {
    // A cancel that arrives while nothing is running leaves the flag set. The next run has to
    // clear it at its start, or it would end canceled without having been asked to.
    test->cancelRequested = true;
    test->body = [](ScriptedTest&, XmlObject&) { return true; };
    EXPECT_EQ(runCommand().getAttribute("currentState", ""), "passed");
}

// A run that passes at the first try sends four events: a start notice, an update at 0 percent, an
// update with the final state and a closing notice. The final update goes out before the notice
// that names the result.
TEST_F(TestRun, ARunSendsItsEventsInOrder) {
    device->caption = "Mouse";
    test->caption = "Pointer Test";
    test->body = [](ScriptedTest&, XmlObject&) { return true; };
    runCommand();

    std::vector<XmlObject> seen = events();
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].name, "diagEvent");
    EXPECT_EQ(seen[0].getAttribute("component", ""), "testComponent");
    EXPECT_EQ(seen[0].getAttribute("caption", ""), "Test Started");
    EXPECT_EQ(seen[0].getAttribute("description", ""), "Mouse - Pointer Test");
    EXPECT_EQ(seen[1].name, "diagUpdate");
    EXPECT_EQ(seen[1].getAttribute("currentState", ""), "running");
    EXPECT_EQ(seen[1].getAttribute("percentComplete", ""), "0");
    EXPECT_EQ(seen[2].name, "diagUpdate");
    EXPECT_EQ(seen[2].getAttribute("currentState", ""), "passed");
    EXPECT_EQ(seen[2].getAttribute("percentComplete", ""), "100");
    EXPECT_EQ(seen[3].name, "diagEvent");
    EXPECT_EQ(seen[3].getAttribute("caption", ""), "Test passed");
    // The closing description ends in a semicolon, which the starting one does not have.
    EXPECT_EQ(seen[3].getAttribute("description", ""), "Mouse - Pointer Test;");
}

// The device's caption is emptied here and the test never had one, so both halves of the
// description fall back to the object names.
TEST_F(TestRun, NotificationsFallBackToTheNames) {
    device->caption = "";
    test->body = [](ScriptedTest&, XmlObject&) { return true; };
    runCommand();
    std::vector<XmlObject> notes = eventsNamed("diagEvent");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].getAttribute("description", ""), "mouse0 - pointerTest");
    EXPECT_EQ(notes[1].getAttribute("description", ""), "mouse0 - pointerTest;");
}

TEST_F(TestRun, TheResultElementCarriesProgressOutputAndTime) {
    test->body = [](ScriptedTest& t, XmlObject&) {
        t.output << "try " << t.currentTry;
        t.setOperationCaption("Scanning");
        // The default of one retry gives two tries; the first fails and the second passes, so
        // output from both could show up in the reply.
        return t.currentTry == 2;
    };
    // The numbers are read up to the first character that does not fit, so "12abc" becomes 12. A
    // leading minus is accepted here, unlike in retries, where "-1" counts as having no digit and
    // gives the default.
    XmlObject reply = runCommand("loop=\"12abc\" recordNum=\"-3\"");
    ASSERT_EQ(reply.name, "testResult");
    std::vector<std::string> names;
    for (const XmlAttribute& a : reply.attributes) {
        names.push_back(a.name);
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"device", "test", "percentComplete", "currentState", "loop",
                                        "recordNum", "OperationCaption", "testTime"}));
    EXPECT_EQ(reply.getAttribute("device", ""), "mouse0");
    EXPECT_EQ(reply.getAttribute("test", ""), "pointerTest");
    EXPECT_EQ(reply.getAttribute("loop", ""), "12");
    EXPECT_EQ(reply.getAttribute("recordNum", ""), "-3");
    EXPECT_EQ(reply.getAttribute("OperationCaption", ""), "Scanning");
    EXPECT_NE(reply.getAttribute("testTime", ""), "");
    const XmlObject* output = child(reply, "output");
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->value, "try 2");  // each try starts with empty output
    // The stream is emptied when the result is built, so a later result does not repeat this text.
    EXPECT_EQ(test->output.str(), "");  // handed over with the result
}

// The value is 2^64 + 1, which would come out as 1, or as -1 with the minus sign, if it wrapped
// round. Instead each number stops at the end of the 32-bit range on its side.
TEST_F(TestRun, LoopAndRecordNumberPastAnyIntegerSaturate) {
    test->body = [](ScriptedTest&, XmlObject&) { return true; };
    XmlObject reply =
        runCommand("loop=\"18446744073709551617\" recordNum=\"-18446744073709551617\"");
    EXPECT_EQ(reply.getAttribute("loop", ""), "2147483647");
    EXPECT_EQ(reply.getAttribute("recordNum", ""), "-2147483648");
}

TEST_F(TestRun, TestTimeIsMeasuredAcrossTheTickWrapAround) {
    // A start 0xF0000000 ms (1118:28:51) back lies numerically after the current tick.
    test->startTick = tickCount() - 0xF0000000u;
    XmlObject result = test->resultXml();
    // The search is tied to position 0, so it tests for a prefix. The last digit of the seconds is
    // left open because a little time passes between setting the start and building the result.
    EXPECT_EQ(result.getAttribute("testTime", "").rfind("1118:28:5", 0), 0u)
        << result.getAttribute("testTime", "");
}

// A missing attribute and "0" leave the flag off. Other text turns it on, and it need not be a
// number, as "yes" shows.
TEST_F(TestRun, TheSuperLedFlagFollowsTheCommand) {
    struct Case {
        const char* attributes;
        bool superLed;
    };
    const Case cases[] = {{"", false},
                          {"superLedTest=\"0\"", false},
                          {"superLedTest=\"1\"", true},
                          {"superLedTest=\"yes\"", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        runCommand(c.attributes);
        EXPECT_EQ(test->superLedTest, c.superLed);
    }
}

// The percentage is cut off, so 1 of 3 gives 33. A total of 0 counts as finished and gives 100,
// which avoids a division by zero for 7 of 0.
TEST_F(TestRun, PercentCompleteIsAPartOfTheTotal) {
    struct Case {
        uint32_t done, total;
        int32_t percent;
    };
    const Case cases[] = {{0, 100, 0}, {50, 100, 50}, {1, 3, 33}, {7, 0, 100}, {100, 100, 100}};
    for (const Case& c : cases) {
        test->setPercentComplete(c.done, c.total);
        EXPECT_EQ(test->percentComplete, c.percent) << c.done << "/" << c.total;
    }
    std::vector<XmlObject> updates = eventsNamed("diagUpdate");
    // Each call sends one update, so five cases give five, and index 2 belongs to the third case,
    // 1 of 3.
    ASSERT_EQ(updates.size(), std::size(cases));
    EXPECT_EQ(updates[2].getAttribute("percentComplete", ""), "33");
}

// runOnce calls the body a single time and leaves out what a full run adds: the retries attribute
// has no effect, the state stays empty and the host hears nothing.
TEST_F(TestRun, RunOnceIsOneBareTry) {
    test->body = [](ScriptedTest&, XmlObject&) { return true; };
    XmlObject command("<runTest retries=\"3\"/>");
    EXPECT_TRUE(test->runOnce(command));
    EXPECT_EQ(test->tries, 1);
    EXPECT_EQ(test->currentState, "");
    EXPECT_TRUE(events().empty());
}

TEST_F(TestRun, MissingDeviceOrTestGivesAFailedReply) {
    struct Case {
        const char* command;
        const char* caption;
        const char* detail;
    };
    // The device is looked up before the test, and the error's text is the name that could not be
    // found.
    const Case cases[] = {
        {"<runTest device=\"mouse9\" test=\"pointerTest\" component=\"comp\"/>", "Device not found",
         "mouse9"},
        {"<runTest device=\"mouse0\" test=\"otherTest\" component=\"comp\"/>", "Test not found",
         "otherTest"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        XmlObject reply(component->execute(c.command));
        EXPECT_EQ(reply.name, "testResult");
        std::vector<std::string> names;
        for (const XmlAttribute& a : reply.attributes) {
            names.push_back(a.name);
        }
        EXPECT_EQ(names, (std::vector<std::string>{"device", "test", "component", "currentState"}));
        EXPECT_EQ(reply.getAttribute("component", ""), "comp");
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
        ASSERT_EQ(reply.children.size(), 1u);
        EXPECT_EQ(reply.children[0].name, "error");
        EXPECT_EQ(reply.children[0].getAttribute("caption", ""), c.caption);
        EXPECT_EQ(reply.children[0].value, c.detail);
    }
    // The existing test must not have been marked failed for a command that did not reach it.
    EXPECT_EQ(test->currentState, "");
}

// The dispatcher does find the test through mouse0, but the test's own device pointer is null. The
// error therefore comes from the run itself and has no name to report, unlike the lookup failure
// that quotes the missing device.
TEST_F(TestRun, ATestWithoutADeviceFails) {
    test->device = nullptr;
    XmlObject reply = runCommand();
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(reply.children.size(), 1u);
    EXPECT_EQ(reply.children[0].getAttribute("caption", ""), "Device not found");
    EXPECT_EQ(reply.children[0].value, "");
    EXPECT_EQ(test->tries, 0);
}

// The missing callback is noticed before the run changes anything, so the test keeps its empty
// state even though the reply says failed.
TEST_F(TestRun, WithoutACallbackTheTestIsNotTouched) {
    component->eventCallback = nullptr;
    XmlObject reply = runCommand();
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(reply.children.size(), 1u);
    EXPECT_EQ(reply.children[0].getAttribute("caption", ""), "Event callback not registered!");
    EXPECT_EQ(test->currentState, "");
    EXPECT_EQ(test->tries, 0);
}

TEST_F(TestRun, TheDeviceIsReleasedWhenAnEventCannotBeSent) {
    // The callback goes away at the start of the run, or during the try (so that the failed
    // result's own event cannot be sent either).
    struct Case {
        const char* when;
        bool dropAtStart;
        bool tryPasses;
    };
    const Case cases[] = {{"at start", true, true},
                          {"during a passing try", false, true},
                          {"during a failing try", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // The previous case has set the callback to null, and without it this run would be refused
        // before it locked the device.
        component->eventCallback = recordEvent;
        test->locking = true;
        host().respond = [&](const XmlObject& event) -> std::string {
            // The start notice is the first event and is a diagEvent, so the callback vanishes
            // right after it and the next event already fails.
            if (c.dropAtStart && event.name == "diagEvent") {
                component->eventCallback = nullptr;
            }
            return "";
        };
        test->body = [&](ScriptedTest&, XmlObject&) {
            component->eventCallback = nullptr;
            return c.tryPasses;
        };
        XmlObject reply = runCommand("retries=\"0\"");
        // The lock has to be released on each of these ways out, or the device would answer
        // blocked from then on.
        EXPECT_FALSE(device->busy);
        EXPECT_EQ(reply.name, "testResult");
        EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
        ASSERT_FALSE(reply.children.empty());
        // In the failing case another error may come before this one, so the check looks at the
        // last child.
        EXPECT_EQ(reply.children.back().getAttribute("caption", ""),
                  "Event callback not registered!");
        EXPECT_EQ(test->currentState, "failed");
    }
}

// The three answers differ in their element: an unknown device gives a testResult, an unknown test
// a bare error, and a test that is found a diagOutput.
TEST_F(TestRun, CancelTestAnswers) {
    // Device not found: a testResult with the error and no state.
    XmlObject missing(component->execute(
        "<cancelTest device=\"mouse9\" test=\"pointerTest\" component=\"comp\"/>"));
    EXPECT_EQ(missing.name, "testResult");
    EXPECT_EQ(missing.getAttribute("currentState", "none"), "none");
    EXPECT_EQ(missing.getAttribute("component", ""), "comp");
    ASSERT_EQ(missing.children.size(), 1u);
    EXPECT_EQ(missing.children[0].getAttribute("caption", ""), "Device not found");
    EXPECT_EQ(missing.children[0].value, "mouse9");

    // Test not found: the dispatcher's error reply.
    XmlObject noTest(component->execute(
        "<cancelTest device=\"mouse0\" test=\"otherTest\" component=\"comp\"/>"));
    EXPECT_EQ(noTest.name, "error");
    EXPECT_EQ(noTest.getAttribute("caption", ""), "Test not found");

    // Found: the flag is set, the answer is a diagOutput.
    XmlObject found(component->execute(
        "<cancelTest device=\"mouse0\" test=\"pointerTest\" component=\"comp\"/>"));
    // No run is active at this point, yet the request is recorded and the reply still carries loop
    // and recordNum.
    EXPECT_TRUE(test->cancelRequested);
    std::vector<std::string> names;
    for (const XmlAttribute& a : found.attributes) {
        names.push_back(a.name);
    }
    EXPECT_EQ(found.name, "diagOutput");
    EXPECT_EQ(names, (std::vector<std::string>{"loop", "recordNum", "type", "status"}));
}

}  // namespace
