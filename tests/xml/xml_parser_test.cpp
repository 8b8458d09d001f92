#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/debug_log.h"
#include "xml/xml_object.h"

namespace {

// Calls parse directly because the tests need its two flags. Only runtime_error is caught, so
// another kind of exception fails the test instead of being compared as a message.
std::string parseError(const std::string& text, bool lenientNames = false,
                       bool skipContent = false) {
    XmlObject element;
    try {
        element.parse(text.c_str(), nullptr, lenientNames, skipContent);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// For 2 levels this gives "<a><a></a></a>".
std::string nested(int levels) {
    std::string text;
    for (int i = 0; i < levels; ++i) {
        text += "<a>";
    }
    for (int i = 0; i < levels; ++i) {
        text += "</a>";
    }
    return text;
}

TEST(XmlParser, ErrorMessagesNameLineOffsetReasonAndPartialElement) {
    struct Case {
        const char* text;
        const char* message;
    };
    // Positions count from 1 and tell where the parser noticed the problem, which may lie after
    // its cause. For a bad attribute name that is the character ending the name: in "<a _x='1'/>"
    // the equals sign is character 6. Likewise "<1a />" is refused at the blank, 4, but "<1a/>"
    // only at its end, 5. The element shown last is the innermost one being read, with the
    // attributes and children stored so far; in "<r><a><b/><c/>" that is a, not r.
    const Case cases[] = {
        {"<a>\n<b x=1/>",
         "XML Parsing Error (line 2, position 8) Single or double quote expected: 1 attribute: x "
         "tag value: b\n\n\n<b/>\n"},
        {"<a><b>", "XML Parsing Error (line 1, position 7) Missing end tag: b<b/>\n"},
        {"<abc", "XML Parsing Error (line 1, position 4) Missing end tag: "},
        {"<1a/>", "XML Parsing Error (line 1, position 5) Invalid tag name<1a/>\n"},
        {"<0a/>", "XML Parsing Error (line 1, position 5) Invalid tag name<0a/>\n"},
        {"<9a/>", "XML Parsing Error (line 1, position 5) Invalid tag name<9a/>\n"},
        {"<1a />", "XML Parsing Error (line 1, position 4) Invalid tag name: 1a<1a/>\n"},
        {"<a _x='1'/>", "XML Parsing Error (line 1, position 6) Invalid attribute name: _x<a/>\n"},
        {"<a x='1' y='2' 3='4'/>",
         "XML Parsing Error (line 1, position 17) Invalid attribute name: 3<a x=\"1\" y=\"2\"/>\n"},
        {"<a x y='1'/>",
         "XML Parsing Error (line 1, position 6) Equal chracter expected: y attribute value: x "
         "tag value: a<a/>\n"},
        {"\xEF\xBB\xBF<a/>",
         "XML Parsing Error (line 1, position 1) Left angle bracket character expected"},
        {"  x<a/>", "XML Parsing Error (line 1, position 3) Left angle bracket character expected"},
        {"<?pi", "XML Parsing Error (line 1, position 1) Missing end tag: <?"},
        {"<a>text</a",
         "XML Parsing Error (line 1, position 8) Missing Right Angle Bracket Character"
         "<a>text</a>\n"},
        // A processing instruction before the parent's end tag: that tag is read as a child.
        {"<a><?pi?></a>", "XML Parsing Error (line 1, position 9) Invalid tag name<?pi?>\n</a/>\n"},
        {"<r><a><b/><c/>",
         "XML Parsing Error (line 1, position 17) Missing end tag: a<a>\n  <b/>\n  <c/>\n</a>\n"},
        {"<!-- x -->\n<a 1='2'/>",
         "XML Parsing Error (line 2, position 6) Invalid attribute name: 1<a/>\n"},
        {"<a>\r\n<b 1='x'/>",
         "XML Parsing Error (line 2, position 7) Invalid attribute name: 1<b/>\n"},
        // The declaration is read by a parse of its own, which restarts the counters.
        {"\n\n<?xml version=1.0?><r/>",
         "XML Parsing Error (line 1, position 14) Single or double quote expected: 1 attribute: "
         "version tag value: xml\n\n\n<xml/>\n"},
        {"<!DOCTYPE r><r/>",
         "XML Parsing Error (line 1, position 10) Invalid tag name: !DOCTYPE"
         "<!DOCTYPE/>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parseError(c.text), c.message) << c.text;
    }
}

TEST(XmlParser, ErrorReportsTheElementAsReadWithItsDeclaration) {
    // The declaration goes to the element that follows it, here b. It is parsed as "<xml
    // version='2'/>", which has 18 characters, and counting goes on from there: the 6 characters
    // of "<b x=1" lead to 24, where a count over the whole text would give 28.
    EXPECT_EQ(parseError("<r><?xml version='2'?><b x=1/></r>"),
              "XML Parsing Error (line 1, position 24) Single or double quote expected: 1 "
              "attribute: x tag value: b\n\n\n<?xml version=\"2\"?>\n<b/>\n");
}

TEST(XmlParser, ConstructorRaisesTheParseError) {
    try {
        XmlObject element("<a><b>");
        // Reached only if the constructor did not throw; FAIL then leaves the test.
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("XML Parsing Error (line ", 0), 0u);
    }
}

TEST(XmlParser, AcceptedTextsAndTheirTrees) {
    struct Case {
        const char* text;
        const char* written;
    };
    const Case cases[] = {
        {"<a x='1' y=\"2\">t</a>", "<a x=\"1\" y=\"2\">t</a>\n"},
        {"<a x = '1'/>", "<a x=\"1\"/>\n"},
        {"<a\tx\r\n=\n'1'\t/>", "<a x=\"1\"/>\n"},
        {"<  a/>", "<a/>\n"},
        {"<a>  hello  </a>", "<a>  hello  </a>\n"},
        {"<a>\n  <b/>\n</a>", "<a>\n  <b/>\n</a>\n"},
        {"<a>\r\n<b/>\r\n</a>", "<a>\n  <b/>\n</a>\n"},
        {"<a>x</b>", "<a>x</a>\n"},
        {"<a><!-- <b/> --></a>", "<a/>\n"},
        {"<a><!-- <!-- --> <b/> --></a>", "<a/>\n"},
        {"<a>1 <!-- c --> 2</a>", "<a>1 &lt;!-- c --&gt; 2</a>\n"},
        {"<a x='<!-- y -->z'/>", "<a x=\"z\"/>\n"},
        {"--><a/>", "<a/>\n"},
        // Blank text before a child: the span taken later starts before the child.
        {"<a>  <b/>x</a>", "<a>  &lt;b/&gt;x  <b/>\n</a>\n"},
        {"<?xml version='1.0' encoding='UTF-8'?><r/>",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r/>\n"},
        {"<?XML  Version='1.1'?><r/>", "<?xml version=\"1.1\"?>\n<r/>\n"},
        {"<?xml-stylesheet href='s'?><r/>", "<?xml-stylesheet href='s'?>\n<r/>\n"},
        {"<?xml?><r/>", "<?xml?>\n<r/>\n"},
        {"<r><?p q?><c/></r>", "<r>\n  <?p q?>\n  <c/>\n</r>\n"},
        {"<a v='&lt;&#10;&amp;amp;'/>", "<a v=\"&lt;&#10;&amp;amp;\"/>\n"},
        {"<a x=\"it's\" y='say \"hi\"'/>", "<a x=\"it's\" y=\"say &quot;hi&quot;\"/>\n"},
        // Only the quote that opened a value ends it: the other one first, last, alone, after
        // a character the scan stops at, and in the value of the next attribute.
        {"<a b=\"'x\" c=\"y\"/>", "<a b=\"'x\" c=\"y\"/>\n"},
        {"<a b='\"x' c='y'/>", "<a b=\"&quot;x\" c=\"y\"/>\n"},
        {"<a b=\"x'\" c='\"' d=\"'\"/>", "<a b=\"x'\" c=\"&quot;\" d=\"'\"/>\n"},
        {"<a b='x-\"y<\"' c=\"-'\n'\"/>", "<a b=\"x-&quot;y&lt;&quot;\" c=\"-'&#10;'\"/>\n"},
        {"<a x='1' X='2' y=''/>", "<a x=\"2\" y=\"\"/>\n"},
        // Kept as read (below), written as XML characters.
        {"<a v='x\xFFy' w='\xE4\x80'/>", "<a v=\"x\" w=\"??\"/>\n"},
        {"<a x='1>2'/>", "<a/>\n"},
        {"<a/>garbage <<<", "<a/>\n"},
        {"<ns:a b:c='1'/>", "<ns:a b:c=\"1\"/>\n"},
        {"<\xC3\xA4/>", "<\xC3\xA4/>\n"},
        {"<>text</>", "text"},
        {"", ""},
        {"  \n<!-- only --> \t", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlObject(c.text).toText(), c.written) << c.text;
    }
    EXPECT_EQ(XmlObject("<a v='x\xFFy' w='\xE4\x80'/>").getAttribute("w", ""), "\xE4\x80");
}

TEST(XmlParser, DecodesTheEightReferencesOnce) {
    struct Case {
        const char* text;
        const char* decoded;
    };
    // Decoding makes a single pass, so "&amp;lt;" becomes "&lt;" and not "<". References are
    // matched exactly: "&#09;" is known, while "&#9;", "&LT;" and hexadecimal forms stay as they
    // are, as does a lone ampersand.
    const Case cases[] = {
        {"&lt;&gt;&amp;&apos;&quot;&#10;&#13;&#09;", "<>&'\"\n\r\t"},
        {"&amp;lt;", "&lt;"},
        {"&#9;&#x41;&LT;&unknown;&", "&#9;&#x41;&LT;&unknown;&"},
        {"a&&lt;b", "a&<b"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlObject::decodeEntities(c.text), c.decoded) << c.text;
    }
    // The parser decodes once too, and the decoded "<x>" is not read as a tag.
    XmlObject element("<a>&lt;x&gt; &amp;amp;</a>");
    EXPECT_EQ(element.value, "<x> &amp;");
}

TEST(XmlParser, NameTestRejectsDigitsAndPunctuationFirst) {
    for (const char* name : {"1a", "_a", "-a", ".a", ":a", "!a", "?a", "@a", "#a", "$a", "*a"}) {
        // "<a " takes 3 characters, so the equals sign stands at 4 plus the length of the name:
        // for "1a" that is 6.
        EXPECT_EQ(parseError(std::string("<a ") + name + "='v'/>"),
                  std::string("XML Parsing Error (line 1, position ") +
                      std::to_string(4 + std::strlen(name)) + ") Invalid attribute name: " + name +
                      "<a/>\n");
        // With lenient names the same first characters are accepted.
        EXPECT_EQ(parseError(std::string("<a ") + name + "='v'/>", true), "no error") << name;
    }
    // Digits and underscores are fine after the first character, and bytes from 0x80 up may even
    // start a name.
    for (const char* name : {"a1", "Z_", "\x80x", "\xFF"}) {
        EXPECT_EQ(parseError(std::string("<") + name + " " + name + "='v'/>"), "no error") << name;
    }
}

TEST(XmlParser, ReturnsThePositionAfterTheElement) {
    XmlObject element;
    const char* text = "<a/>  rest";
    EXPECT_EQ(element.parse(text, nullptr, false, false), text + 4);
    const char* withEndTag = " <b>t</b>\n<c/>";
    EXPECT_EQ(XmlObject().parse(withEndTag, nullptr, false, false), withEndTag + 9);
    const char* nothing = "  <!-- c --> <?p?> ";
    XmlObject onlyInstruction;
    EXPECT_EQ(onlyInstruction.parse(nothing, nullptr, false, false), nullptr);
    EXPECT_EQ(onlyInstruction.instructions(), std::vector<std::string>{"<?p?>"});
    const char* empty = "";
    EXPECT_EQ(XmlObject().parse(empty, nullptr, false, false), empty);
    EXPECT_EQ(XmlObject().parse(nullptr, nullptr, false, false), nullptr);
}

TEST(XmlParser, FillsWithoutClearingFirst) {
    XmlObject element("<old keep='1'><c/></old>");
    // The name is replaced, attributes are merged and children are appended, so a caller that
    // wants only the new content has to start from an empty element.
    element.parse("<new add='2'><d/></new>", nullptr, false, false);
    EXPECT_EQ(element.toText(), "<new keep=\"1\" add=\"2\">\n  <c/>\n  <d/>\n</new>\n");
}

// However many attributes a start tag holds, each one read is stored as setAttribute stores it:
// a repeat in any case keeps the first name and place and takes the last value.
TEST(XmlParser, ManyAttributesAreStoredAsSetAttributeStoresThem) {
    for (int count : {3, 15, 16, 17, 200}) {
        std::string text = "<a";
        XmlObject expected;
        expected.name = "a";
        expected.setAttribute("pre", "0");
        expected.setAttribute("Twice", "1");
        // Extends the text and the expected element together so that they cannot drift apart. The
        // value is decoded for the second because the parser decodes what it reads.
        auto add = [&](const std::string& name, const std::string& value) {
            text += " " + name + "='" + value + "'";
            expected.setAttribute(name, XmlObject::decodeEntities(value));
        };
        for (int i = 0; i < count; ++i) {
            add("n" + std::to_string(i), "v" + std::to_string(i));
        }
        // These repeats hit the first numbered attribute, both preset ones and the last numbered
        // one. For a count of 3 the result has six attributes: pre, Twice, n0, n1, n2 and late,
        // with n0 holding "upper" and n2 holding "<last".
        add("N0", "upper");
        add("TWICE", "2");
        add("PRE", "x\x01y");
        add("n" + std::to_string(count - 1), "&lt;last");
        add("late", "");
        text += "/>";

        XmlObject element;
        // The preset attributes must be there before parsing, so that repeats are also matched
        // against ones that did not come from this text.
        element.setAttribute("pre", "0");
        element.setAttribute("Twice", "1");
        element.parse(text.c_str(), nullptr, false, false);
        EXPECT_EQ(element.toText(), expected.toText()) << count;
    }
}

TEST(XmlParser, SkipContentKeepsOnlyTheTopAttributes) {
    XmlObject element;
    // Skipped content is still scanned: the attribute name 9 passes, but a tag name starting with
    // a digit raises an error, as the check below shows.
    element.parse("<r a='1'>text<c 9='x'>y<d/></c></r>", nullptr, false, true);
    EXPECT_EQ(element.toText(), "<r a=\"1\"/>\n");
    EXPECT_EQ(parseError("<r><1c/></r>", false, true),
              "XML Parsing Error (line 1, position 9) Invalid tag name<1c/>\n");
}

TEST(XmlParser, TreeLinksAfterParsing) {
    XmlObject root("<r><a><b><c/></b></a><a/></r>");
    EXPECT_EQ(root.parent, nullptr);
    ASSERT_EQ(root.children.size(), 2u);
    const XmlObject& c = root.children[0].children[0].children[0];
    EXPECT_EQ(c.name, "c");
    EXPECT_EQ(c.depth(), 3);
    EXPECT_EQ(c.parent, &root.children[0].children[0]);
    EXPECT_EQ(c.parent->parent, &root.children[0]);
    EXPECT_EQ(root.children[1].parent, &root);
}

TEST(XmlParser, FailedParseKeepsWhatWasStored) {
    XmlObject element;
    EXPECT_THROW(element.parse("<r x='1'><a/><b><c/><d 1='2'/></b></r>", nullptr, false, false),
                 std::runtime_error);
    // A child is stored in its parent once it has been read to its end. The error inside b
    // therefore loses b along with its finished child c, while a and the attributes of r remain.
    EXPECT_EQ(element.toText(), "<r x=\"1\">\n  <a/>\n</r>\n");
}

TEST(XmlParser, NestingIsBoundedAtOneThousandLevels) {
    XmlObject deep(nested(1000));
    const XmlObject* last = &deep;
    while (!last->children.empty()) {
        EXPECT_EQ(last->children[0].parent, last);
        last = &last->children[0];
    }
    EXPECT_EQ(last->depth(), 999);

    const std::string tooDeep = parseError(nested(1001));
    EXPECT_EQ(tooDeep.rfind("XML Parsing Error (line 1, position ", 0), 0u) << tooDeep;
    EXPECT_NE(tooDeep.find(") Elements nested deeper than 1000 levels<a/>\n"), std::string::npos)
        << tooDeep;

    const std::string hostile(1000000, '<');
    for (const std::string& text : {std::string(1000000, '<'), std::string("<a>") + hostile, [] {
                                        std::string text;
                                        for (int i = 0; i < 300000; ++i) {
                                            text += "<a>";
                                        }
                                        return text;
                                    }()}) {
        for (bool skip : {false, true}) {
            EXPECT_NE(parseError(text, false, skip), "no error");
        }
    }
}

TEST(XmlParser, WritesTheFailingTextToTheDebugLog) {
    // Being static, the list can be used by the sink lambda without a capture. It outlives a
    // single run of the test, hence the clear.
    static std::vector<std::string> logged;
    logged.clear();
    const DebugOutputSink previous =
        replaceDebugOutputForTesting([](const char* message) { logged.emplace_back(message); });
    // The earlier switch and sink are put back afterwards, since both outlast this test and would
    // affect the ones after it.
    const bool wasEnabled = isDebugEnabled();
    setDebugEnabled(true);
    parseError("<a><b>");
    parseError("<?xml version=1?><r/>");
    setDebugEnabled(wasEnabled);
    replaceDebugOutputForTesting(previous);
    // Each failure logs one line, with the text of the innermost element and not of those around
    // it. The declaration shows up in the element form in which it is parsed.
    EXPECT_EQ(logged, (std::vector<std::string>{"XML:'<b>'\n", "XML:'<xml version=1/>'\n"}));
}

TEST(XmlParser, CountersBelongToTheParsingThread) {
    // The reference messages are made before the threads start, while nothing else is parsing. The
    // two texts fail on different lines, so counters shared between threads would show up as a
    // wrong line or position.
    const std::string first = parseError("<a>\n<b x=1/>");
    const std::string second = parseError("\n\n\n<c><d/><e 1='2'/></c>");
    std::vector<std::string> seen[2];
    auto work = [](const std::string& text, std::vector<std::string>& out) {
        for (int i = 0; i < 300; ++i) {
            out.push_back(parseError(text));
        }
    };
    // A thread copies its arguments, so std::ref is needed to let each one fill its own list. The
    // lists are read only after both joins.
    std::thread one(work, "<a>\n<b x=1/>", std::ref(seen[0]));
    std::thread two(work, "\n\n\n<c><d/><e 1='2'/></c>", std::ref(seen[1]));
    one.join();
    two.join();
    for (const std::string& message : seen[0]) {
        ASSERT_EQ(message, first);
    }
    for (const std::string& message : seen[1]) {
        ASSERT_EQ(message, second);
    }
}

}  // namespace
