/*
 * Checks the text helpers mostly with tables of inputs and expected results: natural ordering,
 * blanks and trimming, and the three number parsers. Refused inputs go through expectRefusal,
 * which compares the exception's type, its message and the line written to standard error. That
 * helper switches the process-wide debug flag on and off again, so the other tests here need no
 * setup.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "runtime/debug_log.h"
#include "runtime/text_compare.h"

namespace {

// The tables fix only the direction of a comparison, so the size of a non-zero result is free to
// change.
int sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

TEST(NaturalCompare, OrdersNumbersByValue) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"mouse2", "mouse10", -1},
        {"mouse10", "mouse9", 1},
        {"mouse", "mouse0", -1},
        {"a01", "a1", -1},  // equal numbers, then the characters 0 and 1
        {"mouse10", "mouse10", 0},
        {"", "", 0},
        {"", "a", -1},
        {"b", "a", 1},
        {"Mouse", "mouse", -1},              // plain byte order outside digits
        {"x99999999999", "x2147483647", 1},  // both numbers saturate; then '9' against '2'
        {"a2b", "a2a", 1},
        {"a10b", "a10a", 1},
        {"\xe9", "e", -1},   // characters compare as signed bytes
        {"a007", "a7", -1},  // leading zeros add nothing to the number
        {"a0070", "a007", 1},
        {"a00", "a0", 1},
        {"x00002147483648", "x2147483647", -1},  // saturated past the zeros; then '0' and '2'
        {"x0a", "x00", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(sign(naturalCompare(c.a, c.b)), c.expected);
        // Swapping the arguments must turn the sign around; a comparison that fails this would not
        // give a sort a consistent order.
        EXPECT_EQ(sign(naturalCompare(c.b, c.a)), -c.expected);
    }
}

// Names with long digit runs, as a damaged state file may hold: the same order as short ones.
TEST(NaturalCompare, LongDigitRuns) {
    const std::string zeros(200000, '0');
    const std::string ones(200000, '1');
    // Runs of 200000 digits fit no integer type, so these cases need the number to be limited
    // while it is read. Leading zeros still count for nothing: in the next line the runs are worth
    // 1 and 2.
    EXPECT_EQ(naturalCompare("m" + zeros, "m" + zeros), 0);
    EXPECT_LT(naturalCompare("m" + zeros + "1", "m" + zeros + "2"), 0);
    EXPECT_GT(naturalCompare("m" + zeros + "5", "m" + zeros), 0);
    EXPECT_EQ(naturalCompare("m" + ones, "m" + ones), 0);
    EXPECT_LT(naturalCompare("m" + ones + "a", "m" + ones + "b"), 0);
    // Saturated alike at the first digit; one position on, the zeros are worth 0.
    EXPECT_LT(naturalCompare("m1" + zeros, "m" + ones), 0);
}

TEST(NaturalCompare, EqualOnlyWhenIdentical) {
    // The explicit lengths keep the null character inside the strings. Built from the literal
    // alone, both would end at "a" and compare equal, and the test would show nothing about what
    // follows a null.
    EXPECT_NE(naturalCompare(std::string("a\0b", 3), std::string("a\0c", 3)), 0);
    EXPECT_NE(naturalCompare(std::string("a\0", 2), "a"), 0);
}

TEST(IsBlank, OnlyTabLineFeedCarriageReturnAndSpace) {
    // The counter is an int because a signed char never reaches 128 and the loop would not end.
    // The range covers all 256 byte values, negative ones included.
    for (int c = -128; c < 128; ++c) {
        bool expected = c == 9 || c == 10 || c == 13 || c == 32;
        EXPECT_EQ(isBlank(static_cast<char>(c)), expected) << c;
    }
}

TEST(Trim, RemovesBlanksWithinTheLength) {
    struct Case {
        const char* text;
        size_t length;
        const char* expected;
    };
    // A length of 0 stands for the whole text. Otherwise the text is cut first and trimmed
    // afterwards: the first 5 characters of "  ab  cd  " are "  ab ", which leaves "ab". A length
    // beyond the end, such as 10 for "abc", takes what is there.
    const Case cases[] = {
        {"Mon Jan  1 10:00:00 2024\n", 0, "Mon Jan  1 10:00:00 2024"},
        {" \t\r\n ", 0, ""},
        {"", 0, ""},
        {"  ab  cd  ", 0, "ab  cd"},
        {"  ab  cd  ", 5, "ab"},
        {"abc", 2, "ab"},
        {"abc", 10, "abc"},
        {"\vx\f", 0, "\vx\f"},  // vertical tab and form feed are not blanks
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trim(c.text, c.length), c.expected) << '"' << c.text << "\" " << c.length;
    }
}

enum class Kind { none, invalid, underflow, overflow };

// Passes only if the call throws one of the three listed types, with the expected kind and exact
// message. The flag is on because the message must also reach standard error, followed by a line
// feed. ADD_FAILURE does not return, so the capture is still ended and the flag cleared when
// nothing was thrown. No handler hides another, since none of the three types derives from
// another.
template <class Call>
void expectRefusal(Call call, Kind kind, const std::string& message) {
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    try {
        call();
        ADD_FAILURE() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_EQ(kind, Kind::invalid);
        EXPECT_EQ(std::string(e.what()), message);
    } catch (const std::underflow_error& e) {
        EXPECT_EQ(kind, Kind::underflow);
        EXPECT_EQ(std::string(e.what()), message);
    } catch (const std::overflow_error& e) {
        EXPECT_EQ(kind, Kind::overflow);
        EXPECT_EQ(std::string(e.what()), message);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), message + "\n");
    setDebugEnabled(false);
}

TEST(ParseLong, ConvertsWholeTextsWithinRange) {
    struct Case {
        const char* text;
        int base;
        int32_t value;
    };
    // With base 0 the prefix decides: "0x1F" is read as hexadecimal and gives 31, "010" as octal
    // and gives 8. The last two rows are the largest and smallest values accepted.
    const Case cases[] = {
        {"42", 10, 42},
        {"0x1F", 16, 31},
        {"0x1F", 0, 31},
        {"-17", 10, -17},
        {"010", 0, 8},
        {"2147483646", 10, 2147483646},
        {"-2147483647", 10, -2147483647},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parselong(c.text, c.base), c.value) << c.text;
    }
}

TEST(ParseLong, RefusesWithMessageAndKind) {
    struct Case {
        const char* text;
        Kind kind;
        const char* message;
    };
    // The limits of int32_t are themselves refused: 2147483647 counts as overflow and -2147483648
    // as underflow, just like numbers far outside the range. A caller therefore never gets either
    // limit as a result.
    const Case cases[] = {
        {"", Kind::invalid, "parselong string to parse has size 0"},
        {"12a", Kind::invalid, "parselong invalid argument 12a"},
        {"abc", Kind::invalid, "parselong invalid argument abc"},
        {"2147483647", Kind::overflow, "parselong overflow argument 2147483647"},
        {"2147483648", Kind::overflow, "parselong overflow argument 2147483648"},
        {"99999999999999999999", Kind::overflow,
         "parselong overflow argument 99999999999999999999"},
        {"-2147483648", Kind::underflow, "parselong underflow argument -2147483648"},
        {"-5000000000", Kind::underflow, "parselong underflow argument -5000000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        expectRefusal([&] { parselong(c.text, 10); }, c.kind, c.message);
    }
}

TEST(ParseUnsignedLong, ConvertsLikeThirtyTwoBitStrtoul) {
    struct Case {
        const char* text;
        int base;
        uint32_t value;
    };
    // A minus sign wraps around modulo 2^32, so "-1" gives 4294967296 - 1 = 4294967295. That is
    // also the value of a number too large, so a caller can't tell the two apart.
    const Case cases[] = {
        {"42", 10, 42u},
        {"-1", 10, 4294967295u},
        {"-2", 10, 4294967294u},
        {"4294967295", 10, 4294967295u},
        {"4294967296", 10, 4294967295u},  // saturates, no range check
        {"99999999999999999999", 10, 4294967295u},
        {"ff", 16, 255u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseulong(c.text, c.base), c.value) << c.text;
    }
    expectRefusal([] { parseulong("", 10); }, Kind::invalid, "parseulong string size 0");
    expectRefusal([] { parseulong("7x", 10); }, Kind::invalid, "parselong invalid argument 7x");
}

TEST(ParseDouble, ConvertsTheLeadingNumber) {
    // Unlike the integer parsers, this one accepts trailing characters, and a text without a
    // number gives 0.0. Only the empty text is refused.
    EXPECT_DOUBLE_EQ(parsedouble("1.5x"), 1.5);
    EXPECT_DOUBLE_EQ(parsedouble("abc"), 0.0);
    EXPECT_DOUBLE_EQ(parsedouble("-2e3"), -2000.0);
    expectRefusal([] { parsedouble(""); }, Kind::invalid, "parsedouble string size 0");
}

}  // namespace
