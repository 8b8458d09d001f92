// PointerTest: its values, its description, copying, and one try with the USB check and the
// window (the window on a private Xvfb).
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "../model/model_fixtures.h"
#include "frame/class_registrations.h"
#include "host/system.h"
#include "model/parameter_list.h"
#include "model/prompt.h"
#include "mouse/pointer_check.h"
#include "mouse/pointer_window.h"
#include "persist/ptstream.h"
#include "pointer/window_session.h"
#include "support/stream_bytes.h"
#include "support/temporary_directory.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/xml_object.h"

namespace {

// Answers every question with the first option and remembers what was asked.
class RecordingPrompt : public Prompt {
  public:
    // Points to a vector owned by the fixture, because the prompt itself is handed over to the
    // test and the record must stay readable from outside. It has to be set before the first
    // question, since exchange uses it without looking.
    std::vector<XmlObject>* questions = nullptr;
    // Runs after the question is recorded and before the answer goes back, so a case can change
    // the simulated machine while the try is still waiting. Left empty, it is skipped.
    std::function<void()> whenAsked;

    void output(const std::string&, const std::string&) override {}
    std::string exchange(const std::string& eventText) override {
        questions->push_back(XmlObject(eventText));
        if (whenAsked) {
            whenAsked();
        }
        return "<diagPrompt value=\"0\"/>";
    }
};

// The path is returned by value, so a c_str() taken from it in a call holds only until the end of
// that statement.
std::string fixture(const std::string& tree) {
    return std::string(DURIZER_FIXTURES_DIR) + "/" + tree;
}

class PointerTestRun : public ::testing::Test {
  protected:
    // The USB scan reads the tree this variable names, so each case chooses its attached devices
    // by pointing it at a fixture directory.
    EnvironmentVariable sysfs{"DURIZER_SYSFS_ROOT"};
    EnvironmentVariable display{"DISPLAY"};
    PointerTest test{nullptr};
    std::vector<XmlObject> questions;
    // Not an owner: the test holds the recorder once setPrompt has taken it. Kept so that a case
    // can still set whenAsked afterwards.
    RecordingPrompt* prompt = nullptr;

    void SetUp() override {
        // The expected texts are the English ones, and the translator is shared by the whole
        // process, so a dictionary loaded by an earlier case must be dropped first.
        resetTranslatorForTesting();
        auto recording = std::make_unique<RecordingPrompt>();
        recording->questions = &questions;
        // Taken before the move below, which leaves the unique_ptr empty.
        prompt = recording.get();
        test.setPrompt(std::move(recording));
        // Without a display the window cannot open, so a try that gets past the USB check ends
        // with kNoWindow. A display inherited from the environment would let the try go on to a
        // real window instead.
        setEnvironmentVariable("DISPLAY", nullptr);
    }
    void TearDown() override {
        // Zero brings back the ordinary tick length. The setting is not part of the fixture and
        // would otherwise last into the next case.
        pointer_window_testing::setTickMilliseconds(0);
        resetTranslatorForTesting();
    }

    // Runs one try; the failure's caption and detail, or "passed".
    std::string runOnce(const std::string& commandText) {
        XmlObject command(commandText);
        try {
            // A false result without an error gets its own text, so it cannot be mistaken for a
            // failure that was reported with a caption.
            return test.run(command) ? "passed" : "not passed";
        } catch (const MdaError& error) {
            return error.caption + ": " + error.detail;
        }
    }
};

// Ends with the colon and blank that runOnce puts between caption and detail. With DISPLAY unset
// the detail is empty, so this is the whole outcome; with a display name set, the name follows.
constexpr const char* kNoWindow = "Unable to open the pointer test window: ";

TEST(PointerTest, ConstructorGivesTheTestItsValues) {
    resetTranslatorForTesting();
    PointerTest test(nullptr);
    EXPECT_EQ(test.name, "pointerTest");
    EXPECT_EQ(test.device, nullptr);
    EXPECT_EQ(test.caption, "Mouse Pointer Test");
    EXPECT_EQ(test.description, "Verifies that the mouse ball and buttons function properly");
    struct Flag {
        const char* name;
        bool value;
        bool expected;
    };
    // The flags are compared in a table so that a mismatch prints the flag's name; two bare
    // booleans would not tell which one was wrong.
    for (Flag flag :
         {Flag{"interactive", test.interactive, true},
          Flag{"requiresMedia", test.requiresMedia, false},
          Flag{"requiresEquipment", test.requiresEquipment, false},
          Flag{"requiresWindow", test.requiresWindow, false}, Flag{"quick", test.quick, true},
          Flag{"complete", test.complete, true}, Flag{"localOnly", test.localOnly, false},
          Flag{"singleThread", test.singleThread, true}, Flag{"fieldtest", test.fieldtest, true},
          Flag{"destructive", test.destructive, false}, Flag{"runMeNow", test.runMeNow, false},
          Flag{"romTest", test.romTest, false}}) {
        EXPECT_EQ(flag.value, flag.expected) << flag.name;
    }
    EXPECT_EQ(test.retries, 0);
    EXPECT_EQ(test.disableUITime, 0);
    EXPECT_TRUE(test.locksDevice());
    EXPECT_EQ(test.streamableName(), "PointerTest");
    EXPECT_EQ(test.streamVersion(), 0u);

    // Built without a device argument the object stays blank. Values seen in such an object after
    // an assign must therefore have come from the source.
    PointerTest registryBuilt;
    EXPECT_EQ(registryBuilt.name, "");
    EXPECT_EQ(registryBuilt.caption, "");
    EXPECT_FALSE(registryBuilt.interactive);
}

TEST(PointerTest, DescriptionEndsWithTheUsbMouseParameter) {
    resetTranslatorForTesting();
    PointerTest test(nullptr);
    // The description is text, so it is parsed back and compared as an element; its spacing does
    // not matter here.
    XmlObject element(test.describe());
    EXPECT_EQ(element.name, "test");
    EXPECT_EQ(element.getAttribute("name", ""), "pointerTest");
    EXPECT_EQ(element.getAttribute("interactive", ""), "1");
    EXPECT_EQ(element.getAttribute("fieldtest", ""), "1");
    // Has to stop the case on failure, because the children are indexed right after it.
    ASSERT_EQ(element.children.size(), 2u);
    EXPECT_EQ(element.children[0].getAttribute("name", ""), "retries");

    const XmlObject& parameter = element.children.back();
    EXPECT_EQ(parameter.name, "parameter");
    // A vector of pairs instead of a map, so the order of the attributes is compared along with
    // their values.
    std::vector<std::pair<std::string, std::string>> attributes;
    for (const XmlAttribute& attribute : parameter.attributes) {
        attributes.emplace_back(attribute.name, attribute.value);
    }
    EXPECT_EQ(attributes,
              (std::vector<std::pair<std::string, std::string>>{{"name", "checkUSBMouse"},
                                                                {"caption", "Check USB Mouse"},
                                                                {"description", "Check USB Mouse"},
                                                                {"type", "bool"},
                                                                {"defaultValue", "0"}}));
    // Not one of the test's declared parameters.
    EXPECT_TRUE(test.parameters.parameters.empty());
}

TEST(PointerTest, CopiesTakeTheUsbCheckButNotTheOutput) {
    PointerTest original(nullptr);
    original.currentState = "failed";
    original.retries = 3;
    original.usbScanner.mouseCount = 2;
    original.usbScanner.rootHubName = "usb4";
    original.systemVersion.majorVersion = 6;
    // Gives the source some output, so that an empty stream in the clone shows the text was left
    // behind and not merely missing from the start.
    original.output << "collected";

    // clone returns a bare pointer that the caller must own, hence the unique_ptr around it before
    // anything can fail.
    std::unique_ptr<Persistent> copy(original.clone());
    auto* clone = dynamic_cast<PointerTest*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->currentState, "failed");
    EXPECT_EQ(clone->retries, 3);
    EXPECT_EQ(clone->usbScanner.mouseCount, 2);
    EXPECT_EQ(clone->usbScanner.rootHubName, "usb4");
    EXPECT_EQ(clone->systemVersion.majorVersion, 6u);
    EXPECT_EQ(clone->output.str(), "");

    PointerTest target;
    // Assigning must neither keep this text nor bring over \"collected\": the target ends with
    // empty output.
    target.output << "old";
    EXPECT_EQ(target.assign(original), &target);
    EXPECT_EQ(target.name, "pointerTest");
    EXPECT_EQ(target.currentState, "failed");
    EXPECT_TRUE(target.interactive);
    EXPECT_EQ(target.usbScanner.rootHubName, "usb4");
    EXPECT_EQ(target.output.str(), "");
    ASSERT_NE(target.prompt, nullptr);

    // Another class, or the object itself, changes nothing.
    ParameterList other;
    // A value that neither the original (3) nor a newly constructed test (0) has, so a copy or a
    // reset by either call below would show.
    target.retries = 5;
    target.assign(other);
    // An assign that cleared the target before reading the source would lose the name here, which
    // is why the name is checked again below.
    target.assign(target);
    EXPECT_EQ(target.retries, 5);
    EXPECT_EQ(target.name, "pointerTest");
}

// Every Test field away from its default, each flag the opposite of `flags`.
void fillTestFields(Test& test, Device* device, const std::string& tag, bool flags) {
    // The texts carry the tag and the flags follow the argument, so two objects filled with
    // different arguments differ in these. The numbers are the same for every caller, but no two
    // fields share one, so mixed-up fields do not look alike.
    test.name = "name " + tag;
    test.device = device;
    test.loop = 11;
    test.recordNum = 12;
    test.cancelRequested = flags;
    test.retries = 13;
    test.currentTry = 14;
    test.caption = "caption " + tag;
    test.description = "description " + tag;
    test.currentState = "state " + tag;
    test.percentComplete = 15;
    test.lastError = XmlObject("<error caption=\"" + tag + "\"/>");
    test.operationCaption = "operation " + tag;
    test.ranOnCpu = 16;
    for (bool* flag :
         {&test.interactive, &test.requiresMedia, &test.requiresEquipment, &test.requiresWindow,
          &test.quick, &test.complete, &test.localOnly, &test.singleThread, &test.fieldtest,
          &test.destructive, &test.runMeNow, &test.romTest, &test.superLedTest}) {
        *flag = !flags;
    }
    test.disableUITime = 17;
    test.unavailableReason = "reason " + tag;
    test.startTick = 18;
}

TEST(PointerTest, AssignTakesOverEveryTestFieldAsACloneHasIt) {
    FixtureDevice sourceDevice("pad1");  // referred to only
    FixtureDevice targetDevice("pad2");
    // Declared before both tests and so destroyed after them, since addParameter below is given
    // its address.
    FixtureParameter parameter("speed", "Speed", "");
    PointerTest source(nullptr);
    fillTestFields(source, &sourceDevice, "1", false);
    source.addParameter(&parameter);
    source.output << "source output";
    PointerTest target(nullptr);
    fillTestFields(target, &targetDevice, "2", true);
    target.output << "target output";
    // Kept for comparison only and not to be used after the assign, which may have destroyed the
    // prompt it points to.
    const Prompt* oldPrompt = target.prompt.get();

    target.assign(source);

    // The streamed form compares the persisted fields in one go; the lines after it compare
    // further members one by one.
    EXPECT_EQ(streamedBytes(target), streamedBytes(source));
    EXPECT_EQ(target.lastError.toText(), source.lastError.toText());
    EXPECT_EQ(target.superLedTest, source.superLedTest);
    EXPECT_EQ(target.startTick, source.startTick);
    EXPECT_EQ(target.parameters.parameters, source.parameters.parameters);
    EXPECT_EQ(target.output.str(), "");  // a copy starts its own output
    ASSERT_NE(target.prompt, nullptr);
    // Different addresses prove a new prompt only while the new one is made before the old one is
    // released; otherwise the allocator could hand out the same address again.
    EXPECT_NE(target.prompt.get(), oldPrompt);
}

// The persisted layout is Test's, under the class name "PointerTest"; the USB check is not
// persisted.
TEST(PointerTest, StreamsAsATestUnderItsOwnClassName) {
    // Must come before the read: the stream names the class as text, and the reader needs the
    // registration to build an object from that name.
    registerLibraryClasses();
    PointerTest original(nullptr);
    original.currentState = "passed";
    original.retries = 2;
    original.currentTry = 3;
    original.usbScanner.mouseCount = 1;
    original.systemVersion.majorVersion = 6;

    std::stringstream bytes;
    {
        // The inner block ends the writer's life before the reader opens the same bytes.
        optstream out(bytes);
        out.writePointer(&original);
        ASSERT_TRUE(out.flush());
    }
    EXPECT_NE(bytes.str().find("PointerTest"), std::string::npos);

    iptstream in(bytes);
    Persistent* read = nullptr;
    in.readPointer(read, true);
    in.finish();
    // Takes ownership before the checks, so a failed assertion below does not leak the object.
    std::unique_ptr<Persistent> owner(read);
    EXPECT_EQ(in.remaining(), 0u);
    auto* test = dynamic_cast<PointerTest*>(read);
    ASSERT_NE(test, nullptr);
    EXPECT_EQ(test->name, "pointerTest");
    EXPECT_EQ(test->caption, "Mouse Pointer Test");
    EXPECT_EQ(test->currentState, "passed");
    EXPECT_EQ(test->retries, 2);
    EXPECT_EQ(test->currentTry, 3);
    EXPECT_TRUE(test->interactive);
    EXPECT_TRUE(test->fieldtest);
    // Written with a count of 1 and a major version of 6, read back as 0: the scan's results start
    // anew in an object that was read.
    EXPECT_EQ(test->usbScanner.mouseCount, 0);
    EXPECT_EQ(test->systemVersion.majorVersion, 0u);
}

TEST_F(PointerTestRun, WithoutTheCheckNoUsbScanAndNoPrompt) {
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-boot-mouse").c_str());
    // Only the exact value \"1\" asks for the check; a missing attribute, \"0\", \"true\" and
    // \"1\" after a blank do not. The tree does hold a mouse, so a try that scanned it would have
    // put a question.
    for (const char* command :
         {"<runTest/>", "<runTest checkUSBMouse=\"0\"/>", "<runTest checkUSBMouse=\"true\"/>",
          "<runTest checkUSBMouse=\" 1\"/>"}) {
        EXPECT_EQ(runOnce(command), kNoWindow) << command;
    }
    EXPECT_TRUE(questions.empty());
    // The scan fills in the hub's name, so an empty one shows that none of the four tries started
    // a scan.
    EXPECT_EQ(test.usbScanner.rootHubName, "");
}

TEST_F(PointerTestRun, MouseThatStaysFailsWithoutAWindow) {
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-hub-mouse").c_str());
    EXPECT_EQ(
        runOnce("<runTest checkUSBMouse=\"1\"/>"),
        "USB Mouse Detected: USB mouse exists, please unplug the USB Mouse  ErrorCode= 72016");
    // The user is asked once. The mouse is looked for again after the answer, and if it is still
    // there the try fails without a second question.
    ASSERT_EQ(questions.size(), 1u);
    const XmlObject& question = questions[0];
    EXPECT_EQ(question.name, "diagPrompt");
    // The element's text, whatever blanks the writer puts before its first child.
    EXPECT_EQ(question.value.substr(0, question.value.find_last_not_of(" \n") + 1),
              "USB Mouse is detected, Please unplug it.");
    EXPECT_EQ(question.getAttribute("type", ""), "button");
    ASSERT_EQ(question.children.size(), 1u);
    EXPECT_EQ(question.children[0].getAttribute("caption", ""), "OK");
    // The count left by the last scan. It is 1 and not 2 although the same mouse was found before
    // and after the question.
    EXPECT_EQ(test.usbScanner.mouseCount, 1);
}

TEST_F(PointerTestRun, MouseUnpluggedAfterThePromptGoesOnToTheWindow) {
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-boot-mouse").c_str());
    // Swaps the tree while the question is open, as if the user had pulled the plug: the first
    // scan sees a mouse, the one after the answer does not.
    prompt->whenAsked = [] {
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-keyboard").c_str());
    };
    EXPECT_EQ(runOnce("<runTest checkUSBMouse=\"1\"/>"), kNoWindow);
    EXPECT_EQ(questions.size(), 1u);
    EXPECT_EQ(test.usbScanner.mouseCount, 0);
}

TEST_F(PointerTestRun, NoUsbMouseNoPrompt) {
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-keyboard").c_str());
    EXPECT_EQ(runOnce("<runTest checkUSBMouse=\"1\"/>"), kNoWindow);
    EXPECT_TRUE(questions.empty());
    // The hub's name proves that the scan did run and found no mouse, unlike the tries without the
    // check, which also ask nothing.
    EXPECT_EQ(test.usbScanner.rootHubName, "usb1");
    EXPECT_TRUE(test.systemVersion.usbWalkSupported);
}

TEST_F(PointerTestRun, NoDisplayFailsWithTheDisplayName) {
    // A display number on which no server is expected, so opening fails and the detail carries the
    // name that was tried.
    setEnvironmentVariable("DISPLAY", ":4094");
    EXPECT_EQ(runOnce("<runTest/>"), std::string(kNoWindow) + ":4094");
}

struct WindowCase {
    const char* name;
    std::vector<std::pair<int, unsigned int>> clicks;  // pane, button; each clicked twice
    // In the form caption, colon, detail, or \"passed\", as the case puts it together from the
    // result or the error.
    const char* outcome;
};

// Names the case in test listings.
void PrintTo(const WindowCase& c, std::ostream* out) {
    *out << c.name;
}

class PointerTestWindow : public ::testing::TestWithParam<WindowCase> {};

TEST_P(PointerTestWindow, TryEndsAsTheButtonsWerePressed) {
    const WindowCase& c = GetParam();
    resetTranslatorForTesting();
    // With both panes clicked the window closes by itself and the ordinary tick will do. The other
    // cases wait for the time to run out: 61 ticks take about 3 seconds at 50 ms, but about 30 at
    // the ordinary 500 ms.
    pointer_window_testing::setTickMilliseconds(c.clicks.size() == 2 ? 0 : 50);
    PointerTest test(nullptr);
    // Outside the inner block because the session's function writes to it by reference; it is read
    // only after result() and the end of the session.
    std::string outcome;
    {
        WindowSession session(1024, 768, [&] {
            XmlObject command("<runTest/>");
            try {
                outcome = test.run(command) ? "passed" : "not passed";
            } catch (const MdaError& error) {
                outcome = error.caption + ": " + error.detail;
            }
            return 0;
        });
        ASSERT_TRUE(session.ready());
        for (auto [pane, button] : c.clicks) {
            // Two presses fill a pane, so every pane named in the case is completed and the one
            // not named stays at none.
            session.click(pane, button, 2);
        }
        session.result();
    }
    pointer_window_testing::setTickMilliseconds(0);
    EXPECT_EQ(outcome, c.outcome);
}

// The pane left out decides the error: only the right one clicked gives the left button's 72001,
// only the left one the right button's 72002. The last argument makes the case name part of the
// test name, so names must be unique and free of blanks.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PointerTestWindow,
    ::testing::Values(
        WindowCase{"BothPanes", {{kLeftPane, kLeftButton}, {kRightPane, kRightButton}}, "passed"},
        WindowCase{"RightPaneOnly",
                   {{kRightPane, kRightButton}},
                   "mouse movement not detected: left button failure, errorCode=72001"},
        WindowCase{"LeftPaneOnly",
                   {{kLeftPane, kLeftButton}},
                   "mouse movement not detected: right button failure, errorCode=72002"}),
    [](const auto& info) { return std::string(info.param.name); });

// Escape ends the try at once with the failure of a time-out; other keys do nothing.
TEST_F(PointerTestRun, EscapeEndsTheTryAsATimeOutWould) {
    std::string outcome;
    int latestTick = -1;
    {
        WindowSession session(1024, 768, [&] {
            outcome = runOnce("<runTest/>");
            return 0;
        });
        ASSERT_TRUE(session.ready());
        PointerWindowDriver& driver = *session.driver;
        driver.pressKey(XK_Return);
        driver.pressKey(XK_a);
        // One press of the two needed, so the left pane is begun but not passed when Escape
        // arrives.
        session.click(kLeftPane, kLeftButton);
        // The press is handled after the keys, so once it shows, they have left the window open.
        ASSERT_TRUE(session.paneShows(kLeftPane, "1 of 2"));
        // With 500 ms ticks, "Seconds left: n" is shown up to tick 61 - 2n.
        int seconds = session.secondsLeftShown();
        ASSERT_GE(seconds, 0) << "no seconds left shown";
        // The latest tick at which this number can be on show. For example, 28 seconds left gives
        // 61 - 56 = 5.
        latestTick = 61 - 2 * seconds;
        driver.pressKey(XK_Escape);
        session.result();
    }
    EXPECT_EQ(outcome, "mouse movement not detected: left button failure, errorCode=72001");
    EXPECT_TRUE(pointerWindowState().escaped);
    EXPECT_EQ(pointerWindowState().leftPresses, 1);
    // Closed within a tick of the key; one more tick may fall between reading the line and it.
    EXPECT_LE(pointerWindowState().ticks, latestTick + 1);
}

// A dictionary may translate the failure texts; one whose format would take other arguments
// than the one number, or pad it wider than the English text does, is not used.
TEST_F(PointerTestRun, TranslatedFailureFormatsMustTakeTheOneNumber) {
    ScopedWorkDir work;
    work.write("durizer.xx.xml",
               "<texts>"
               "<t><key>USB mouse exists, please unplug the USB Mouse  ErrorCode= %x</key>"
               "<value>USB-Maus entfernen, Code %X</value></t>"
               "<t><key>OK</key><value>Gut</value></t>"
               "</texts>");
    // The language comes first: loadDictionary is given only the base name, and the language
    // completes it to durizer.xx.xml.
    startTranslator("xx");
    loadDictionary("durizer");
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", fixture("usb-boot-mouse").c_str());
    // %X takes the same unsigned number as %x, so the translation is accepted. The caption has no
    // entry in the dictionary and stays English.
    EXPECT_EQ(runOnce("<runTest checkUSBMouse=\"1\"/>"),
              "USB Mouse Detected: USB-Maus entfernen, Code 72016");
    ASSERT_EQ(questions.size(), 1u);
    EXPECT_EQ(questions[0].children[0].getAttribute("caption", ""), "Gut");

    // The list covers a text argument, a write through a pointer, a second number, a width taken
    // from the arguments, no number at all, a long number, padding to eight digits and a huge
    // width.
    for (const char* unsafe :
         {"%s %x", "%n%x", "%x %x", "%*x", "no number", "%lx", "%08x", "%900000000x"}) {
        ScopedWorkDir other;
        other.write("durizer.yy.xml",
                    std::string("<texts><t><key>USB mouse exists, please unplug the USB Mouse  "
                                "ErrorCode= %x</key><value>") +
                        unsafe + "</value></t></texts>");
        // A language of its own, so the accepted text from the first dictionary cannot appear in
        // place of the English one.
        startTranslator("yy");
        loadDictionary("durizer");
        EXPECT_EQ(runOnce("<runTest checkUSBMouse=\"1\"/>"),
                  "USB Mouse Detected: USB mouse exists, please unplug the USB Mouse  ErrorCode= "
                  "72016")
            << unsafe;
    }
}

}  // namespace
