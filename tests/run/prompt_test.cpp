/*
 * Checks how a test's question travels to the host and how the host's reply becomes the choice.
 * The fixture puts a responder into the shared host record that answers diagPrompt events with the
 * text in `answer` and other events with null; the cases ask through promptUser, promptButtons or
 * a concurrent prompt and then read the recorded events back. Ordinary prompts are answered before
 * the call returns. Concurrent ones are answered on another thread, so those cases wait for `done`
 * or for a condition variable before they look at any result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/concurrent_prompt.h"
#include "model/prompt.h"
#include "run_fixture.h"
#include "runtime/text_compare.h"
#include "text/mda_error.h"

namespace {

class Prompts : public RunFixture {
  protected:
    // Neither pointer is deleted by this fixture. Deleting the device also ends its test, so a
    // case that does so must first take the device out of component->devices and clear both
    // pointers.
    PlainDevice* device = nullptr;
    ScriptedTest* test = nullptr;
    // Read by the responder at the moment of asking, so a case can change it between two prompts.
    std::string answer = "<answer value=\"1\"/>";
    std::string stateWhileAsked;

    void SetUp() override {
        // Must run first: it creates the component that addDevice inserts into, and it clears the
        // responder, which would otherwise wipe out the one installed below.
        RunFixture::SetUp();
        device = addDevice("mouse0", "Mouse", "Pointing device");
        test = addTest(device, "pointerTest");
        test->caption = "Pointer Test";
        // Without this flag promptUser throws instead of asking.
        test->interactive = true;
        test->currentTry = 1;
        host().respond = [this](const XmlObject& event) -> std::string {
            if (event.name != "diagPrompt") {
                // recordEvent turns an empty text into a null reply, so notifications and updates
                // go unanswered.
                return "";
            }
            // Taken while promptUser is still waiting for its answer, the one moment at which the
            // temporary state can be observed.
            stateWhileAsked = test->currentState;
            return answer;
        };
    }

    // Events are kept in arrival order and are not cleared between prompts, so the last element
    // belongs to the newest question. Cases that prompt in a loop rely on this.
    XmlObject lastPrompt() {
        std::vector<XmlObject> prompts = eventsNamed("diagPrompt");
        EXPECT_FALSE(prompts.empty());
        // EXPECT_FALSE does not stop the function, and back() on an empty vector is undefined,
        // hence the empty element.
        return prompts.empty() ? XmlObject() : prompts.back();
    }

    // The question as written; the blanks that indent the first option follow it on the wire.
    static std::string questionOf(const XmlObject& prompt) { return trim(prompt.value); }

    // An option without a caption contributes an empty string, so the result has one entry per
    // option.
    static std::vector<std::string> optionCaptions(const XmlObject& prompt) {
        std::vector<std::string> captions;
        for (const XmlObject& option : prompt.children) {
            captions.push_back(option.getAttribute("caption", ""));
        }
        return captions;
    }
};

TEST_F(Prompts, TheQuestionCarriesTheTryFromTheSecondOn) {
    struct Case {
        int32_t currentTry;
        const char* text;
    };
    // Tries 0 and 1 leave the text alone, while 3 appends " (try #3)". The boundary value 2 is
    // covered by the concurrent LED question further down.
    const Case cases[] = {{0, "Press the left button"},
                          {1, "Press the left button"},
                          {3, "Press the left button (try #3)"}};
    for (const Case& c : cases) {
        test->currentTry = c.currentTry;
        test->promptUser("Press the left button", {"OK"}, "button", "500", "200");
        EXPECT_EQ(questionOf(lastPrompt()), c.text);
    }
}

TEST_F(Prompts, TheDiagPromptDescribesTheQuestion) {
    test->loop = 2;
    test->recordNum = 7;
    // promptUser hands back the answer's value as text, "1" here, whereas promptButtons gives a
    // number.
    EXPECT_EQ(test->promptUser("Is it moving?", {"Yes", "No"}, "button", "400", "150"), "1");
    XmlObject prompt = lastPrompt();
    std::vector<std::string> names;
    for (const XmlAttribute& a : prompt.attributes) {
        names.push_back(a.name);
    }
    // Comparing whole vectors fixes the order of the attributes and also fails on an extra one,
    // such as titleCaption outside the LED layout.
    EXPECT_EQ(names, (std::vector<std::string>{"test", "device", "type", "width", "height", "loop",
                                               "recordNum"}));
    EXPECT_EQ(prompt.getAttribute("test", ""), "pointerTest");
    EXPECT_EQ(prompt.getAttribute("device", ""), "mouse0");
    EXPECT_EQ(prompt.getAttribute("type", ""), "button");
    EXPECT_EQ(prompt.getAttribute("width", ""), "400");
    EXPECT_EQ(prompt.getAttribute("height", ""), "150");
    EXPECT_EQ(prompt.getAttribute("loop", ""), "2");
    EXPECT_EQ(prompt.getAttribute("recordNum", ""), "7");
    EXPECT_EQ(optionCaptions(prompt), (std::vector<std::string>{"Yes", "No"}));
    for (const XmlObject& option : prompt.children) {
        EXPECT_EQ(option.name, "option");
        EXPECT_EQ(option.attributes.size(), 1u);  // only a caption without the LED layout
    }

    // The notification comes first and names the device and test by caption.
    std::vector<XmlObject> seen = events();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].name, "diagEvent");
    EXPECT_EQ(seen[0].getAttribute("caption", ""), "Test Prompts User");
    EXPECT_EQ(seen[0].getAttribute("description", ""), "Mouse - Pointer Test;Is it moving?");
    // The options stay readable on the prompt after the call has returned.
    EXPECT_EQ(test->prompt->options, (std::vector<std::string>{"Yes", "No"}));
}

TEST_F(Prompts, TheTestWaitsForPromptWhileTheHostAnswers) {
    // No run is in progress, so the state is set by hand to show that promptUser puts back what it
    // found.
    test->currentState = "running";
    test->promptUser("Ready?", {"OK"}, "button", "500", "200");
    EXPECT_EQ(stateWhileAsked, "waitingForPrompt");
    EXPECT_EQ(test->currentState, "running");
    // The switch to waitingForPrompt and back is not announced to the host.
    EXPECT_TRUE(eventsNamed("diagUpdate").empty());
}

TEST_F(Prompts, ButtonsOfferTheTextsThatAreGiven) {
    struct Case {
        std::vector<std::string> buttons;
        std::vector<std::string> offered;
    };
    const Case cases[] = {
        {{"Left", "", "Right", ""}, {"Left", "Right"}},
        {{"Only", "", "", ""}, {"Only"}},
        {{"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {{"", "B", "", ""}, {"", "B"}},  // the first button is always offered
    };
    for (const Case& c : cases) {
        // promptButtons is given neither a type nor a size, so the attributes checked below are
        // its own values.
        test->promptButtons("Pick", c.buttons[0], c.buttons[1], c.buttons[2], c.buttons[3]);
        XmlObject prompt = lastPrompt();
        EXPECT_EQ(optionCaptions(prompt), c.offered);
        EXPECT_EQ(prompt.getAttribute("type", ""), "button");
        EXPECT_EQ(prompt.getAttribute("width", ""), "500");
        EXPECT_EQ(prompt.getAttribute("height", ""), "200");
    }
}

TEST_F(Prompts, TheAnswersValueBecomesTheChoice) {
    struct Case {
        std::string reply;
        int32_t choice;
    };
    // A missing or non-numeric value and a null reply all give 0, so 0 cannot be told apart from
    // no usable answer. A negative number passes through unchanged.
    const Case cases[] = {{"<answer value=\"2\"/>", 2},
                          {"<answer/>", 0},
                          {"<answer value=\"abc\"/>", 0},
                          {"<answer value=\"-1\"/>", -1},
                          {"", 0}};  // the host answers null
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        answer = c.reply;
        EXPECT_EQ(test->promptButtons("Pick", "A", "B"), c.choice);
    }
}

TEST_F(Prompts, AnAnswerThatIsNoXmlIsAnError) {
    // The attribute breaks off before its value. The parse error reaches the caller rather than
    // turning into choice 0, as a null reply does.
    answer = "<answer value=";
    EXPECT_THROW(test->promptUser("Pick", {"A"}, "button", "500", "200"), std::runtime_error);
}

TEST_F(Prompts, ATestWithoutADeviceUsesStandIns) {
    // With the device gone and the caption empty, the device parts become fixed texts, but the
    // test part falls back to the test's name.
    test->device = nullptr;
    test->caption = "";
    test->promptUser("Hello", {"OK"}, "button", "500", "200");
    XmlObject prompt = lastPrompt();
    EXPECT_EQ(prompt.getAttribute("device", ""), "no device name");
    std::vector<XmlObject> notes = eventsNamed("diagEvent");
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].getAttribute("description", ""), "no device caption - pointerTest;Hello");
}

TEST_F(Prompts, TheSuperLedLayoutAddsHotkeysAndImages) {
    test->superLedTest = true;
    // Using the table's own kinds as options makes option i line up with row i, so the appended
    // text lands at index 12, just past the last row.
    std::vector<std::string> options = ledImageTable().kinds;
    options.push_back("Thirteenth");  // past the table: no hotkey, no image
    test->promptUser("Which LED?", options, "button", "500", "200");
    XmlObject prompt = lastPrompt();
    EXPECT_EQ(prompt.getAttribute("titleCaption", ""), "Super LED Test");
    ASSERT_EQ(prompt.children.size(), 13u);
    EXPECT_EQ(prompt.children[0].getAttribute("caption", ""), "Keyboard");
    EXPECT_EQ(prompt.children[0].getAttribute("hotkey", ""), "k");
    EXPECT_EQ(prompt.children[0].getAttribute("image", ""), "kbDevice.BMP");
    EXPECT_EQ(prompt.children[8].getAttribute("hotkey", ""), "l");
    EXPECT_EQ(prompt.children[8].getAttribute("image", ""), "PowerLed.BMP");
    EXPECT_EQ(prompt.children[11].getAttribute("hotkey", ""), "m");
    EXPECT_EQ(prompt.children[11].getAttribute("image", ""), "cdrom.BMP");
    EXPECT_EQ(prompt.children[12].attributes.size(), 1u);
}

TEST_F(Prompts, WithoutAComponentTheHostIsNeverAsked) {
    // `component` still holds the object, so only the global route to the host is cut. The choice
    // is then 0, the same as for a null answer.
    theComponent = nullptr;
    EXPECT_EQ(test->promptButtons("Pick", "A", "B"), 0);
    theComponent = component;
    EXPECT_TRUE(events().empty());
}

TEST_F(Prompts, ATestThatIsNotInteractiveMayNotPrompt) {
    test->interactive = false;
    // Caught by hand because the fields of the error are checked, which EXPECT_THROW does not
    // offer.
    try {
        test->promptUser("Pick", {"A"}, "button", "500", "200");
        ADD_FAILURE() << "no error";
    } catch (const MdaError& error) {
        EXPECT_EQ(error.caption, "Invalid Prompt: test is not interactive");
        EXPECT_EQ(error.detail, "");
    }
    // The refusal comes before the notification, so the host sees nothing at all.
    EXPECT_TRUE(events().empty());

    // Inside a run it fails the try.
    test->body = [](ScriptedTest& t, XmlObject&) { return t.promptButtons("Pick", "A") == 0; };
    // With retries 0 the only try is also the last, so its error is reported. Had the prompt
    // returned 0 instead of throwing, the body would have returned true and the run would have
    // passed.
    XmlObject reply(
        component->execute("<runTest device=\"mouse0\" test=\"pointerTest\" retries=\"0\"/>"));
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    EXPECT_EQ(reply.children.back().getAttribute("caption", ""),
              "Invalid Prompt: test is not interactive");
}

TEST_F(Prompts, AReplacedPromptAsksInstead) {
    // Overrides both output and exchange, so neither the notification nor the question arrives at
    // the host. The log lives outside because the test takes over the prompt.
    struct CannedPrompt : Prompt {
        std::vector<std::string>* asked;
        explicit CannedPrompt(std::vector<std::string>* log) : asked(log) {}
        void output(const std::string&, const std::string&) override {}
        std::string exchange(const std::string& eventText) override {
            asked->push_back(eventText);
            return "<answer value=\"3\"/>";
        }
    };
    std::vector<std::string> asked;
    test->setPrompt(std::make_unique<CannedPrompt>(&asked));
    // The 3 comes from the canned reply, not from the fixture's answer of 1. It is returned
    // although one button was offered, so the choice is not limited to the options.
    EXPECT_EQ(test->promptButtons("Pick", "A"), 3);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(events().empty());

    test->setPrompt(nullptr);  // back to asking the host
    EXPECT_EQ(test->promptButtons("Pick", "A"), 1);
}

TEST_F(Prompts, LedDeviceKindReadsTheTableRow) {
    struct Case {
        int32_t choice;
        const char* kind;
    };
    // Choices are zero-based rows: 0 and 11 are the ends of the table, and 12 and -1 fall just
    // outside it and give an empty kind.
    const Case cases[] = {
        {0, "Keyboard"}, {7, "Green Power LED"}, {11, "Combo Drive"}, {12, ""}, {-1, ""}};
    // Built directly rather than through startConcurrentPrompt, so no host answer competes with
    // the choices set by hand.
    ConcurrentPrompt unstarted(*test, "m", {}, "button", "500", "200");
    for (const Case& c : cases) {
        unstarted.choice = c.choice;
        EXPECT_EQ(test->ledDeviceKind(unstarted), c.kind) << c.choice;
    }
}

// Waits until `ready` holds; the test program's time limit catches a hang.
template <class Condition>
void waitUntil(Condition ready) {
    // The condition is polled while another thread works, so it must read something made for that,
    // such as an atomic or the count behind a weak_ptr.
    while (!ready()) {
        std::this_thread::yield();
    }
}

TEST_F(Prompts, AConcurrentPromptAnswersOnItsOwnThread) {
    answer = "<answer value=\"7\"/>";
    test->currentTry = 2;
    ConcurrentPrompt* led = test->askLedDevice();
    ASSERT_EQ(test->concurrentPrompts.size(), 1u);
    EXPECT_EQ(test->concurrentPrompts[0].get(), led);
    // The other thread supplies the choice, so `done` has to be seen before `choice` is read.
    waitUntil([&] { return led->done.load(); });
    EXPECT_EQ(led->choice, 7);
    EXPECT_EQ(test->ledDeviceKind(*led), "Green Power LED");

    XmlObject prompt = lastPrompt();
    EXPECT_EQ(questionOf(prompt), "Select the device that its LED is blinking (try #2)");
    EXPECT_EQ(optionCaptions(prompt), ledImageTable().kinds);
    EXPECT_EQ(prompt.getAttribute("device", ""), "mouse0");
}

TEST_F(Prompts, AConcurrentPromptOfATestThatMayNotPromptAsksNothing) {
    test->interactive = false;
    ConcurrentPrompt* question = test->startConcurrentPrompt("m", {"A"}, "button", "500", "200");
    // The refusal does not reach the caller as an exception. The prompt still has to set `done`,
    // or this wait would hang, and it leaves the choice at 0.
    waitUntil([&] { return question->done.load(); });
    EXPECT_EQ(question->choice, 0);
    EXPECT_TRUE(events().empty());
}

TEST_F(Prompts, DestroyingATestWhileItsConcurrentPromptWaitsIsSafe) {
    // Guards the three flags, which are raised in the order asked, release, answered: the host has
    // the question, the test thread lets it go on, the host is finished.
    std::mutex mutex;
    std::condition_variable changed;
    bool asked = false;
    bool release = false;
    bool answered = false;
    // Replaces the fixture's responder and uses only locals of this case, because `test` is
    // deleted while the host is still waiting.
    host().respond = [&](const XmlObject& event) -> std::string {
        if (event.name != "diagPrompt") {
            return "";
        }
        std::unique_lock<std::mutex> lock(mutex);
        asked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return release; });
        answered = true;  // the host is done with this test's objects
        changed.notify_all();
        return "<answer value=\"4\"/>";
    };

    ConcurrentPrompt* question =
        test->startConcurrentPrompt("Unplug it", {"Done", "Skip"}, "button", "500", "200");
    // A weak pointer observes the question's state without keeping it alive. It is taken now
    // because `question` must not be used once the test is gone.
    std::weak_ptr<const void> state = question->questionState();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Makes sure the question is really outstanding before the test is destroyed; otherwise
        // the case could pass without meeting the situation.
        changed.wait(lock, [&] { return asked; });
    }

    // The host has not answered: the device and its test go away now, without waiting.
    component->devices.erase(device);
    // The device was erased from the set first, so the component holds no pointer to freed memory
    // when TearDown deletes it.
    delete device;
    device = nullptr;
    test = nullptr;
    // The waiting thread still holds the state, which is what lets a late answer arrive after the
    // test has gone.
    EXPECT_FALSE(state.expired());

    {
        std::unique_lock<std::mutex> lock(mutex);
        release = true;
        changed.notify_all();
        // The responder refers to this function's locals, so the case may not return before the
        // host has answered.
        changed.wait(lock, [&] { return answered; });
    }
    waitUntil([&] { return state.expired(); });  // the late answer found nothing to touch
}

}  // namespace
