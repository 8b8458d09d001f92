// Long runs of ordinary bytes in every scanner state: the counters must come out as if every
// byte were counted on its own.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "xml/xml_object.h"

namespace {

std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

// The fallback text cannot match an expected message start, so a text that parses by mistake fails
// its case.
std::string parseError(const std::string& text) {
    try {
        XmlObject document(text);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(parsed)";
}

TEST(XmlParserRuns, PositionsAfterLongRunsInEveryState) {
    struct Case {
        const char* state;
        std::string text;
        std::string messageStart;
    };
    // Positions can be checked by counting. In the attribute value case, 6 bytes come before the
    // value, the value has 200, its closing quote makes 207, and " w=2" ends at 211. In the tag
    // name case the equals sign after 1x is byte 205. In the first case the 250 bytes before the
    // line break must leave no trace in the second line's position. A bare "\r" does not start a
    // new line.
    const std::vector<Case> cases = {
        {"text", "<a>" + repeated("word ", 50) + "\n<b x=1/></a>",
         "XML Parsing Error (line 2, position 8) Single or double quote expected: 1"},
        {"blanks before text",
         "<a>" + std::string(60, ' ') + "x" + std::string(60, 'y') + "-z->" + "<b x=1/></a>",
         "XML Parsing Error (line 1, position 135) Single or double quote expected: 1"},
        {"blanks only", "<a>" + std::string(100, ' ') + "\t\r\n \r<1b/></a>",
         "XML Parsing Error (line 2, position 9) Invalid tag name<1b/>"},
        {"attribute value", "<a v='" + repeated("ab\"/<", 40) + "' w=2/>",
         "XML Parsing Error (line 1, position 211) Single or double quote expected: 2 attribute: "
         "w tag value: a\n\n\n<a v=\"ab&quot;/&lt;"},
        {"tag name", "<" + std::string(200, 'n') + " 1x='1'/>",
         "XML Parsing Error (line 1, position 205) Invalid attribute name: 1x<nnn"},
        {"attribute name",
         "<a " + std::string(120, 'k') + "=\n'1' " + std::string(30, 'm') + " x/>",
         "XML Parsing Error (line 2, position 37) Equal chracter expected: x attribute value: mmm"},
        {"comment",
         "<a><!--" + std::string(150, 'c') + "\n" + std::string(20, 'd') + "--><b 1=''/></a>",
         "XML Parsing Error (line 2, position 31) Invalid attribute name: 1<b/>"},
    };
    for (const Case& c : cases) {
        const std::string message = parseError(c.text);
        // Searching backwards from offset 0 can match only at the start, so this is a prefix test;
        // the partly read element that follows in the message is left unchecked.
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << c.state << ": " << message;
    }
}

// The references sit inside long runs, so a run must stop for each one and go on after it without
// losing bytes. The 40 leading blanks belong to the value because text follows them.
TEST(XmlParserRuns, TextAndValuesAreTakenWholeAcrossRuns) {
    const std::string text = std::string(40, ' ') + "one &amp; two" + std::string(30, 't');
    const XmlObject document("<a v='" + repeated("x&lt;", 20) + "'>" + text + "<b/></a>");
    EXPECT_EQ(document.value, std::string(40, ' ') + "one & two" + std::string(30, 't'));
    EXPECT_EQ(document.getAttribute("v", ""), repeated("x<", 20));
    EXPECT_EQ(document.children.size(), 1u);
}

}  // namespace
