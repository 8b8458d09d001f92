/*
 * Checks the XML a test writes about itself and how its state is set up, copied and blocked. The
 * description tests set fields on a FixtureTest, call describe() and parse the text back into an
 * XmlObject, so the order of attributes and children can be compared as well as the values. The
 * model tests look at the fields directly, together with the device and the parameters a test
 * points to. Parameters and devices are local objects here, and a test refers to them without
 * owning them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/device.h"
#include "model/prompt.h"
#include "model/test.h"
#include "model_fixtures.h"
#include "xml/xml_object.h"

namespace {

// describe() puts this element in front of the declared parameters. Its default of 1 is what the
// description offers; the retries field of a new test starts at 0.
const char* const kRetriesParameter =
    "  <parameter name=\"retries\" caption=\"Retries\" description=\"Number of retries if test "
    "fails\" type=\"int\" min=\"0\" max=\"5\" defaultValue=\"1\"/>\n";

// Gives the names in the order they stand in the element, which a lookup by name cannot show.
std::vector<std::string> attributeNames(const XmlObject& element) {
    std::vector<std::string> names;
    for (const XmlAttribute& attribute : element.attributes) {
        names.push_back(attribute.name);
    }
    return names;
}

// The eleven flags are written even when they are off, as "0", so a reader can count on finding
// them. The optional attributes are left out entirely.
TEST(TestDescriptionTest, PlainTestHasElevenFlagsAndTheRetriesParameter) {
    FixtureTest test("pointerTest", nullptr);
    test.caption = "Mouse Pointer Test";
    test.description = "Checks the buttons";
    EXPECT_EQ(test.describe(),
              std::string("<test name=\"pointerTest\" caption=\"Mouse Pointer Test\" "
                          "description=\"Checks the buttons\" interactive=\"0\" "
                          "requiresMedia=\"0\" requiresEquipment=\"0\" quick=\"0\" complete=\"0\" "
                          "requiresWindow=\"0\" localOnly=\"0\" singleThread=\"0\" "
                          "destructive=\"0\" romTest=\"0\" fieldtest=\"0\">\n") +
                  kRetriesParameter + "</test>\n");
}

// One flag is set at a time and the whole row is compared. If describe() wrote a flag under a
// wrong name, two values would differ: a "0" where "1" is due and a "1" somewhere else.
TEST(TestDescriptionTest, EachFlagShowsAtItsPlace) {
    const std::vector<std::string> order = {"name",        "caption",       "description",
                                            "interactive", "requiresMedia", "requiresEquipment",
                                            "quick",       "complete",      "requiresWindow",
                                            "localOnly",   "singleThread",  "destructive",
                                            "romTest",     "fieldtest"};
    struct Case {
        const char* attribute;
        std::function<void(::Test&)> set;
    };
    const Case cases[] = {
        {"interactive", [](::Test& t) { t.interactive = true; }},
        {"requiresMedia", [](::Test& t) { t.requiresMedia = true; }},
        {"requiresEquipment", [](::Test& t) { t.requiresEquipment = true; }},
        {"quick", [](::Test& t) { t.quick = true; }},
        {"complete", [](::Test& t) { t.complete = true; }},
        {"requiresWindow", [](::Test& t) { t.requiresWindow = true; }},
        {"localOnly", [](::Test& t) { t.localOnly = true; }},
        {"singleThread", [](::Test& t) { t.singleThread = true; }},
        {"destructive", [](::Test& t) { t.destructive = true; }},
        {"romTest", [](::Test& t) { t.romTest = true; }},
        {"fieldtest", [](::Test& t) { t.fieldtest = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attribute);
        FixtureTest test("t", nullptr);
        c.set(test);
        const XmlObject element(test.describe());
        EXPECT_EQ(attributeNames(element), order);
        // The first three names are texts, so the flags begin at index 3.
        for (size_t i = 3; i < order.size(); ++i) {
            EXPECT_EQ(element.getAttribute(order[i], ""), order[i] == c.attribute ? "1" : "0");
        }
    }
}

// These attributes follow the fixed fourteen, in the order runMeNow, disableUITime, unavailable. A
// time is written only when it is above zero, so -5 is treated like 0, and an empty reason counts
// as available.
TEST(TestDescriptionTest, OptionalAttributesAppearOnlyWhenSet) {
    struct Case {
        bool runMeNow;
        int32_t disableUITime;
        const char* unavailable;
        std::vector<std::string> extra;
        const char* disableText;
    };
    const Case cases[] = {
        {false, 0, "", {}, ""},
        {false, -5, "", {}, ""},
        {true, 0, "", {"runMeNow"}, ""},
        {false, 30, "", {"disableUITime"}, "30"},
        {false, 0, "No window", {"unavailable"}, ""},
        {true, 1, "No window", {"runMeNow", "disableUITime", "unavailable"}, "1"},
    };
    for (const Case& c : cases) {
        FixtureTest test("t", nullptr);
        test.runMeNow = c.runMeNow;
        test.disableUITime = c.disableUITime;
        test.unavailableReason = c.unavailable;
        const XmlObject element(test.describe());
        const std::vector<std::string> names = attributeNames(element);
        // This has to stop the test on failure, because begin() + 14 in the next line is valid
        // only with at least fourteen names.
        ASSERT_EQ(names.size(), 14 + c.extra.size());
        EXPECT_EQ(std::vector<std::string>(names.begin() + 14, names.end()), c.extra);
        if (c.runMeNow) {
            EXPECT_EQ(element.getAttribute("runMeNow", ""), "1");
        }
        // A missing attribute yields the default "", so the same check serves for the cases where
        // the attribute must be absent.
        EXPECT_EQ(element.getAttribute("disableUITime", ""), c.disableText);
        EXPECT_EQ(element.getAttribute("unavailable", ""), c.unavailable);
    }
}

TEST(TestDescriptionTest, RomTestHasNoRetriesParameter) {
    FixtureTest test("t", nullptr);
    // A ROM test is described without the retries element, and since no parameter was declared
    // either, there are no children left.
    test.romTest = true;
    const XmlObject element(test.describe());
    EXPECT_TRUE(element.children.empty());
    EXPECT_EQ(element.getAttribute("romTest", ""), "1");
}

TEST(TestDescriptionTest, DeclaredParametersFollowTheRetriesParameterDirectly) {
    // The parameters are declared before the test, so they outlive the pointers it keeps. It must
    // not delete them, as they live on the stack.
    FixtureParameter count("count", "Count", "How many");
    FixtureParameter quiet("quiet", "Quiet", "No sound");
    FixtureTest test("t", nullptr);
    // The flag drops just the retries element; declared parameters are still described.
    test.romTest = true;
    test.addParameter(&count);
    const XmlObject romElement(test.describe());
    ASSERT_EQ(romElement.children.size(), 1u);
    EXPECT_EQ(XmlObject(romElement.children[0]).toText(), count.toXml().toText());

    // describe() looks at the flag on each call, so the same object now gets the retries element
    // back in front. The declared parameters keep the order in which they were added, count before
    // quiet.
    test.romTest = false;
    test.addParameter(&quiet);
    const XmlObject element(test.describe());
    ASSERT_EQ(element.children.size(), 3u);
    EXPECT_EQ(element.children[0].getAttribute("name", ""), "retries");
    EXPECT_EQ(element.children[1].getAttribute("name", ""), "count");
    EXPECT_EQ(element.children[2].getAttribute("name", ""), "quiet");
}

TEST(TestModelTest, ConstructorsSetTheInitialValues) {
    FixtureDevice device("pad0");
    FixtureTest test("pointerTest", &device);
    EXPECT_EQ(test.name, "pointerTest");
    EXPECT_EQ(test.device, &device);
    EXPECT_EQ(test.loop, 0);
    EXPECT_FALSE(test.cancelRequested);
    EXPECT_EQ(test.retries, 0);
    EXPECT_EQ(test.currentState, "");
    EXPECT_FALSE(test.interactive);
    EXPECT_EQ(test.disableUITime, 0);
    // A prompt exists from the start, so code that uses it needs no null check on a new test.
    EXPECT_NE(test.prompt, nullptr);
    EXPECT_TRUE(test.concurrentPrompts.empty());
    EXPECT_TRUE(test.parameters.parameters.empty());
    EXPECT_FALSE(test.locksDevice());

    FixtureTest empty;
    EXPECT_EQ(empty.name, "");
    // A test may exist without a device, so a null device pointer is a normal state.
    EXPECT_EQ(empty.device, nullptr);
}

TEST(TestModelTest, BlockedOnlyWhenItsDeviceIsBusy) {
    // Without a device there is nothing that could be busy, so the test is free to run, whatever
    // its flags say.
    FixtureTest orphan("t", nullptr);
    orphan.romTest = true;
    EXPECT_FALSE(orphan.isBlocked());

    FixtureDevice device("pad0");
    FixtureTest test("t", &device);
    EXPECT_FALSE(test.isBlocked());
    // The busy flag is read from the device at the time of the call and not kept in the test, so a
    // change takes effect at once.
    device.busy = true;
    EXPECT_TRUE(test.isBlocked());
    // None of these flags lifts the block: the device's state alone decides.
    test.interactive = test.romTest = test.destructive = true;
    EXPECT_TRUE(test.isBlocked());
}

// The copy takes over the settings and the state of the run, including the cancel request and the
// last error. It starts with empty output and a prompt of its own. Fields are set to values other
// than their defaults, so one forgotten in the copy constructor would show.
TEST(TestModelTest, CopyKeepsRunStateButNotOutputOrPrompts) {
    FixtureDevice device("pad0");
    FixtureParameter parameter("count", "Count", "How many");
    FixtureTest source("pointerTest", &device);
    source.loop = 3;
    source.recordNum = 4;
    source.cancelRequested = true;
    source.retries = 2;
    source.currentTry = 2;
    source.currentState = "failed";
    source.percentComplete = 100;
    source.operationCaption = "Scanning";
    source.ranOnCpu = 1;
    source.interactive = true;
    source.disableUITime = 9;
    source.unavailableReason = "later";
    source.superLedTest = true;
    source.startTick = 1234;
    source.lastError = XmlObject("<error caption=\"x\">y</error>");
    source.output << "collected";
    source.addParameter(&parameter);

    FixtureTest copy(source);

    EXPECT_EQ(copy.name, "pointerTest");
    EXPECT_EQ(copy.device, &device);
    EXPECT_EQ(copy.loop, 3);
    EXPECT_EQ(copy.recordNum, 4);
    EXPECT_TRUE(copy.cancelRequested);
    EXPECT_EQ(copy.retries, 2);
    EXPECT_EQ(copy.currentTry, 2);
    EXPECT_EQ(copy.currentState, "failed");
    EXPECT_EQ(copy.percentComplete, 100);
    EXPECT_EQ(copy.operationCaption, "Scanning");
    EXPECT_EQ(copy.ranOnCpu, 1);
    EXPECT_TRUE(copy.interactive);
    EXPECT_EQ(copy.disableUITime, 9);
    EXPECT_EQ(copy.unavailableReason, "later");
    EXPECT_TRUE(copy.superLedTest);
    EXPECT_EQ(copy.startTick, 1234u);
    EXPECT_EQ(copy.lastError.toText(), source.lastError.toText());
    EXPECT_EQ(copy.output.str(), "");
    // The two tests must not share a prompt, or replacing or answering one would reach into the
    // other.
    EXPECT_NE(copy.prompt.get(), source.prompt.get());
    EXPECT_NE(copy.prompt, nullptr);
    EXPECT_TRUE(copy.concurrentPrompts.empty());
    // Parameter pointers are copied as they are, so source and copy refer to the same object,
    // which has to outlive both.
    EXPECT_EQ(copy.parameters.parameters, std::vector<Parameter*>{&parameter});
}

TEST(TestModelTest, SetPromptReplacesThePrompt) {
    FixtureTest test("t", nullptr);
    auto replacement = std::make_unique<Prompt>();
    // The raw pointer is taken first, since the unique_ptr is empty after the move. The test owns
    // the new prompt from then on.
    Prompt* raw = replacement.get();
    test.setPrompt(std::move(replacement));
    EXPECT_EQ(test.prompt.get(), raw);
}

}  // namespace
