/*
 * Checks how warnings and errors turn into XML: which attributes appear and in what order, where
 * the detail and the repair action go, and the form of the time. Most tests build an error, call
 * toXml and read the element back; others compare or parse its text. The time changes with each
 * run, so its shape is checked through isFixedTimeForm instead of its value.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "text/mda_error.h"
#include "time_form.h"
#include "xml/xml_object.h"

namespace {

TEST(MdaWarningTest, RendersCaptionAndDetailAsText) {
    EXPECT_EQ(MdaWarning("Low battery", "pad0").toXml().toText(),
              "<warning caption=\"Low battery\">pad0</warning>\n");
    // An empty detail gives a self-closing element instead of an open and close tag with nothing
    // between.
    EXPECT_EQ(MdaWarning("Low battery", "").toXml().toText(),
              "<warning caption=\"Low battery\"/>\n");
}

TEST(MdaErrorTest, AttributesStandInTheirOrderAndOnlyWhenSet) {
    struct Case {
        const char* seed;
        const char* errorCode;
        const char* repairAction;
        std::vector<std::string> attributes;
        size_t children;
    };
    // Caption and time are in each row. An empty error code drops its attribute, while the
    // starting "000000" is written like any other code; a repair action becomes a child element,
    // not an attribute.
    const Case cases[] = {
        {"", "000000", "", {"caption", "time", "errorCode"}, 0},
        {"42", "000000", "", {"caption", "time", "errorCode", "Seed"}, 0},
        {"", "", "", {"caption", "time"}, 0},
        {"7", "123456", "Replace the mouse", {"caption", "time", "errorCode", "Seed"}, 1},
    };
    for (const Case& c : cases) {
        MdaError error("Device not found", "mouse3", c.seed);
        error.errorCode = c.errorCode;
        error.repairAction = c.repairAction;
        const XmlObject element = error.toXml();
        EXPECT_EQ(element.name, "error");
        std::vector<std::string> names;
        for (const XmlAttribute& attribute : element.attributes) {
            names.push_back(attribute.name);
        }
        EXPECT_EQ(names, c.attributes);
        EXPECT_EQ(element.getAttribute("caption", ""), "Device not found");
        // The default "none" tells a missing attribute from an empty one: for the row with no code
        // the result must be "none".
        EXPECT_EQ(element.getAttribute("errorCode", "none"), c.errorCode[0] ? c.errorCode : "none");
        EXPECT_EQ(element.getAttribute("Seed", ""), c.seed);
        EXPECT_EQ(element.value, "mouse3");
        ASSERT_EQ(element.children.size(), c.children);
        if (c.children == 1) {
            EXPECT_EQ(element.children[0].name, "repairAction");
            EXPECT_EQ(element.children[0].value, "Replace the mouse");
        }
    }
}

TEST(MdaErrorTest, StartsWithTheNeutralCodeAndNoRepairAction) {
    const MdaError error("Invalid Command", "bogus");
    EXPECT_EQ(error.errorCode, "000000");
    EXPECT_EQ(error.repairAction, "");
    EXPECT_EQ(error.seed, "");
    EXPECT_EQ(error.tagName(), "error");
    const XmlObject element = error.toXml();
    EXPECT_TRUE(element.children.empty());
    EXPECT_EQ(MdaError("Empty", "").toXml().value, "");
}

TEST(MdaErrorTest, TimeIsTheFixedEnglishFormWhateverTheLocale) {
    // Any installed locale will do; the form must not follow it.
    for (const char* locale : {"C", "de_DE.UTF-8", "fr_FR.UTF-8", ""}) {
        // setlocale returns null for a locale that is not installed and leaves the current one in
        // place, so the loop works on any machine. The empty name selects the locale of the user's
        // environment.
        std::setlocale(LC_ALL, locale);
        const std::string time = MdaError("x", "").toXml().getAttribute("time", "");
        EXPECT_EQ(time.size(), 24u) << time;
        EXPECT_TRUE(isFixedTimeForm(time)) << time;
    }
    // The locale belongs to the whole process, so it is set back for later tests.
    std::setlocale(LC_ALL, "C");
}

TEST(MdaErrorTest, TimeFormCheckRefusesNearMisses) {
    EXPECT_TRUE(isFixedTimeForm("Wed Jun 05 01:02:03 2024"));
    // In turn these fail on a blank where a day digit belongs, an unknown weekday, a lower-case
    // month, a length of 25, a foreign weekday, and dots in place of colons.
    for (const char* text :
         {"Wed Jun  5 01:02:03 2024", "Wen Jun 05 01:02:03 2024", "Wed jun 05 01:02:03 2024",
          "Wed Jun 05 01:02:03 2024\n", "Mi. Jun 05 01:02:03 2024", "Wed Jun 05 01.02.03 2024"}) {
        EXPECT_FALSE(isFixedTimeForm(text)) << text;
    }
}

TEST(MdaErrorTest, TextIsTheSerializedElement) {
    const MdaError error("Test not found", "pointerTest");
    const std::string text = error.toXmlText();
    const XmlObject parsed(text);
    EXPECT_EQ(parsed.name, "error");
    EXPECT_EQ(parsed.value, "pointerTest");
    EXPECT_EQ(text.back(), '\n');
}

TEST(FrontendErrorTest, RendersLikeAnErrorAndIsCaughtAsOne) {
    try {
        // Caught by reference to the base type, so the object is not sliced and the handler sees
        // what was thrown.
        throw FrontendError("Parameter outside acceptable range", "");
    } catch (const MdaError& error) {
        EXPECT_EQ(error.tagName(), "error");
        EXPECT_EQ(error.seed, "");
        const XmlObject element = error.toXml();
        EXPECT_EQ(element.name, "error");
        EXPECT_EQ(element.getAttribute("caption", ""), "Parameter outside acceptable range");
        EXPECT_EQ(element.getAttribute("errorCode", ""), "000000");
        EXPECT_EQ(element.getAttribute("Seed", "none"), "none");
    }
}

}  // namespace
