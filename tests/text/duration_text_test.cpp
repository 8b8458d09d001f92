/*
 * Checks the texts made from a number of seconds: durationText takes fractional seconds,
 * clockDuration whole ones. Both depend on the translator's shared state, the unit on a loaded
 * dictionary and the clock layout on the started language, so the fixture resets the translator
 * before and after each test. The formatText checks at the end need no translator and run without
 * the fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "support/temporary_directory.h"
#include "text/duration_text.h"
#include "text/format_text.h"
#include "text/translator.h"

namespace {

class DurationTextTest : public ::testing::Test {
  protected:
    void SetUp() override { resetTranslatorForTesting(); }
    void TearDown() override { resetTranslatorForTesting(); }
    ScopedWorkDir dir;
};

TEST_F(DurationTextTest, ShortDurationsInMilliseconds) {
    struct Case {
        double seconds;
        const char* expected;
    };
    // Fractions are cut, not rounded: 0.9999 gives 999 ms and 59.99 gives 59 seconds. The clock
    // lines begin with a space because no language is started here.
    const Case cases[] = {
        {0.0004, "< 1 ms"}, {-5.0, "< 1 ms"},   {0.0, "< 1 ms"},   {0.001, "1 ms"},
        {0.25, "250 ms"},   {0.9999, "999 ms"}, {1.9, " 0:00:01"}, {59.99, " 0:00:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(durationText(c.seconds), c.expected) << c.seconds;
    }
}

TEST_F(DurationTextTest, UnitIsTranslated) {
    dir.write("sdl.de.xml", "<d><e><key>ms</key><value>Millisek.</value></e></d>");
    startTranslator("de");
    loadDictionary("sdl");
    EXPECT_EQ(durationText(0.0004), "< 1 Millisek.");
    EXPECT_EQ(durationText(0.25), "250 Millisek.");
    // 3725.5 is 1 * 3600 + 2 * 60 + 5 with the half second dropped; "de" pads the hour with a
    // zero.
    EXPECT_EQ(durationText(3725.5), "01:02:05");
}

TEST_F(DurationTextTest, ClockLayoutPerLanguage) {
    struct Case {
        const char* language;  // null: translator not started
        uint32_t seconds;
        const char* expected;
    };
    // Language codes match by case, so "DE" gets the same layout as no translator at all. The last
    // row is the largest 32-bit value: 1193046 * 3600 + 28 * 60 + 15.
    const Case cases[] = {
        {"ja", 3725, "1:02:05"},
        {"zh", 3725, "1:02:05"},
        {"fr", 3725, "01:02:05"},
        {"de", 3725, "01:02:05"},
        {"es", 3725, "01:02:05"},
        {"it", 3725, "1.02.05"},
        {"en", 3725, " 1:02:05"},
        {"", 3725, " 1:02:05"},
        {nullptr, 3725, " 1:02:05"},
        {"DE", 3725, " 1:02:05"},
        {"de", 360000, "100:00:00"},
        {"it", 0, "0.00.00"},
        {nullptr, 4294967295u, "1193046:28:15"},
    };
    for (const Case& c : cases) {
        // Without this the null cases would run in the language of the case before them.
        resetTranslatorForTesting();
        if (c.language != nullptr) {
            startTranslator(c.language);
        }
        EXPECT_EQ(clockDuration(c.seconds), c.expected)
            << (c.language ? c.language : "(none)") << " " << c.seconds;
    }
}

TEST_F(DurationTextTest, LongDurationsKeepTheLowThirtyTwoBits) {
    // 2^32 + 61.7 keeps only 61 once the high bits are gone, which is 1:01.
    EXPECT_EQ(durationText(4294967296.0 + 61.7), " 0:01:01");
}

TEST(FormatText, FormatsToTheExactLength) {
    EXPECT_EQ(formatText("%d %s", 250, "ms"), "250 ms");
    EXPECT_EQ(formatText("%s", ""), "");
    std::string longText(10000, 'y');
    EXPECT_EQ(formatText("<%s>", longText.c_str()), "<" + longText + ">");
    EXPECT_EQ(formatText("%5.2f|%-3d|%x", 3.14159, 7, 255), " 3.14|7  |ff");
    EXPECT_EQ(formatText("a%cb", 0), "a");  // the text ends at its first zero byte
}

}  // namespace
