/*
 * Runs one table of texts through both character filters, the one for element text and the one for
 * attribute values. They agree on malformed UTF-8 and differ on control bytes and 0xFF, which only
 * the text filter replaces.
 */
#include <gtest/gtest.h>

#include <string>

#include "xml/xml_characters.h"

namespace {

TEST(XmlCharacters, WhatXmlCannotCarryBecomesAQuestionMark) {
    struct Case {
        const char* label;
        std::string text;
        std::string inText;       // xmlCharactersOnly
        std::string inAttribute;  // xmlAttributeCharactersOnly
    };
    const Case cases[] = {
        {"plain", "mouse 0", "mouse 0", "mouse 0"},
        {"tab, line feed, carriage return", "a\tb\nc\rd", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"other controls", "a\x01z\x1b", "a?z?", "a\x01z\x1b"},
        {"0xFF", "a\xff", "a?", "a\xff"},
        {"two- to four-byte UTF-8", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x96\xb1",
         "\xc3\xa9\xe2\x82\xac\xf0\x9f\x96\xb1", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x96\xb1"},
        {"lone Latin-1 byte", "caf\xe9", "caf?", "caf?"},
        {"overlong slash", "\xc0\xaf", "??", "??"},
        {"surrogate", "\xed\xa0\x80", "???", "???"},
        {"above U+10FFFF", "\xf4\x90\x80\x80", "????", "????"},
        {"cut short", "a\xe2\x82", "a??", "a??"},
        {"U+FFFE and U+FFFF", "\xef\xbf\xbe\xef\xbf\xbf", "??", "??"},
        {"U+FFFD stays", "\xef\xbf\xbd", "\xef\xbf\xbd", "\xef\xbf\xbd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(xmlCharactersOnly(c.text), c.inText);
        EXPECT_EQ(xmlAttributeCharactersOnly(c.text), c.inAttribute);
    }
}

}  // namespace
