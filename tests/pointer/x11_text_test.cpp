// The forms of a UTF-8 text that the X11 window's two kinds of font draw: Latin-1 for a core
// font, valid UTF-8 for Xft (which ends a text at its first byte that is none).

#include <gtest/gtest.h>

#include <string>

#include "platform/linux/x11_text.h"

namespace {

struct Case {
    const char* what;
    std::string text;
    std::string latin1;
    std::string utf8;
};

TEST(X11TextForms, EachCharacterBecomesWhatTheFontCanDraw) {
    const Case cases[] = {
        {"ASCII", "Passed 1 of 2", "Passed 1 of 2", "Passed 1 of 2"},
        {"umlauts",
         "Pr\xc3\xbc"
         "ft Mausr\xc3\xa4"
         "der",
         "Pr\xfc"
         "ft Mausr\xe4"
         "der",
         "Pr\xc3\xbc"
         "ft Mausr\xc3\xa4"
         "der"},
        {"beyond Latin-1", "P\xc5\x99i \xe2\x82\xac \xf0\x9f\x96\xb1", "P?i ? ?",
         "P\xc5\x99i \xe2\x82\xac \xf0\x9f\x96\xb1"},
        {"byte that never starts a character",
         "a\xff"
         "b\x80"
         "c",
         "a?b?c", "a?b?c"},
        {"sequence cut short", "a\xc3 b\xe2\x82", "a? b?", "a? b?"},
        {"overlong form", "\xc0\xaf \xe0\x80\xaf", "? ?", "? ?"},
        {"surrogate and beyond U+10FFFF", "\xed\xa0\x80 \xf4\x90\x80\x80", "? ?", "? ?"},
        {"empty", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(latin1Of(c.text), c.latin1);
        EXPECT_EQ(validUtf8Of(c.text), c.utf8);
    }
}

}  // namespace
