#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "xml/xml_object.h"
#include "xml/xml_text.h"

namespace {

// Texts of every length the element keeps in different forms (in the object itself up to six
// bytes, in a block of their own above), zero bytes included, read and compared like strings.
TEST(XmlText, HoldsAnyTextLikeAString) {
    const std::string texts[] = {"",
                                 "a",
                                 "abcdef",
                                 "abcdefg",
                                 std::string("a\0b", 3),
                                 std::string("\0", 1),
                                 "\xFF ",
                                 std::string(1000, 'z')};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        const XmlText held(text);
        EXPECT_EQ(held.size(), text.size());
        EXPECT_EQ(held.empty(), text.empty());
        EXPECT_EQ(std::string(held), text);
        EXPECT_EQ(held.view(), text);
        EXPECT_EQ(held.c_str()[text.size()], '\0');
        EXPECT_TRUE(held == text && text == held);
        EXPECT_EQ(XmlText(held), held);
        XmlText moved{XmlText(text)};
        EXPECT_EQ(moved, text);
        XmlText assigned = "something else, long enough";
        assigned = held;
        EXPECT_EQ(assigned, text);
        std::ostringstream out;
        out << held;
        EXPECT_EQ(out.str(), text);
    }
    EXPECT_TRUE(XmlText("abc") != "abd");
    EXPECT_TRUE(XmlText("abc") != XmlText("abcdefgh"));
}

// A text assigned a part of itself, in either form, keeps that part.
TEST(XmlText, TakesAPartOfItself) {
    struct Case {
        std::string text;
        size_t from;
        size_t count;
    };
    const Case cases[] = {
        {"abcdefghijklmnop", 2, 3}, {"abcdefghijklmnop", 1, 12}, {"abcdef", 1, 2}, {"abc", 0, 3}};
    for (const Case& c : cases) {
        XmlText text(c.text);
        text = text.view().substr(c.from, c.count);
        EXPECT_EQ(text, c.text.substr(c.from, c.count));
    }
}

TEST(XmlText, SearchesAndJoinsLikeAString) {
    const XmlText text("Device 12 did not answer");
    const std::string plain(text);
    EXPECT_EQ(text.find("12"), plain.find("12"));
    EXPECT_EQ(text.find('x'), std::string::npos);
    EXPECT_EQ(text.rfind('e'), plain.rfind('e'));
    EXPECT_EQ(text.find_last_not_of("rew"), plain.find_last_not_of("rew"));
    EXPECT_EQ(text.substr(7, 2), "12");
    EXPECT_THROW(text.substr(100), std::out_of_range);
    EXPECT_TRUE(text.starts_with("Device") && text.ends_with("answer"));
    EXPECT_EQ("[" + text + "]", "[" + plain + "]");
    EXPECT_EQ(text + std::string("!"), plain + "!");
    EXPECT_EQ(text + XmlText("?"), plain + "?");
}

}  // namespace
