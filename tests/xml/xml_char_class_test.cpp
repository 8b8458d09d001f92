/*
 * Checks the XML byte class table against the same rules written out as plain comparisons, for all
 * 256 byte values, so a wrong table entry shows up under its byte number.
 */
#include <gtest/gtest.h>

#include <cctype>

#include "runtime/text_compare.h"
#include "xml/xml_char_class.h"

namespace {

// The byte rules as the parser and writer state them, one predicate each.
bool failsNameTest(int c) {
    // Between 0x21 and 0x7E only letters pass; blanks, controls and bytes from 0x7F up are not
    // failed by this rule.
    const bool letterOrDigit =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return (c >= '0' && c <= '9') || (c >= 0x21 && c <= 0x7E && !letterOrDigit);
}

bool acceptedInValue(int c) {
    return c == 0x09 || c == 0x0A || c == 0x0D || (c >= 0x20 && c <= 0xFE);
}

bool stopsTheScan(int c) {
    return c == 0 || c == '\n' || c == '<' || c == '-' || c == '>';
}

bool escapedInText(int c) {
    return c == '\t' || c == '\n' || c == '\r' || c == '&' || c == '<' || c == '>';
}

TEST(XmlCharClass, TableAgreesWithTheRulesOnEveryByte) {
    for (int c = 0; c < 256; ++c) {
        // Where char is signed, values from 128 up turn negative here, so the lookup must index by
        // the unsigned byte.
        const char byte = static_cast<char>(c);
        SCOPED_TRACE(c);
        EXPECT_EQ(xml_char::is(byte, xml_char::kBlank), isBlank(byte));
        EXPECT_EQ(xml_char::is(byte, xml_char::kFailsNameTest), failsNameTest(c));
        EXPECT_EQ(xml_char::is(byte, xml_char::kAcceptedInValue), acceptedInValue(c));
        EXPECT_EQ(xml_char::is(byte, xml_char::kScanStop), stopsTheScan(c));
        EXPECT_EQ(xml_char::is(byte, xml_char::kEscapedInText), escapedInText(c));
        EXPECT_EQ(xml_char::is(byte, xml_char::kEscapedInAttribute), escapedInText(c) || c == '"');
    }
}

}  // namespace
