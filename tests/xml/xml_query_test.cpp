#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "xml/query_work.h"
#include "xml/xml_object.h"

namespace {

// Tests address some children of the root by index: 0 is diagRun, 1 and 2 are the a elements with
// ids 1 and 2. An element inserted ahead of them shifts these indices and breaks the pointer
// comparisons.
const char* const kDocument =
    "<r>"
    "<diagRun id='1'/>"
    "<a id='1'><b>one</b></a>"
    "<a id='2'><b>two</b><b>three</b></a>"
    "<a><x><y/></x><b>four</b></a>"
    "<c>hello</c><c>Hello</c>"
    "<mode surveyOnly='1'/><mode surveyOnly='2'/>"
    "<key></key><key>second</key>"
    "</r>";

// Names and texts of the found elements, to compare in one go.
std::vector<std::string> describe(const std::vector<XmlObject*>& found) {
    std::vector<std::string> out;
    for (const XmlObject* element : found) {
        // An element without text of its own gives just its name, so the a elements appear as "a"
        // although their b children hold text, while a b appears as "b:one".
        out.push_back(element->name + (element->value.empty() ? "" : ":" + element->value));
    }
    return out;
}

TEST(XmlQuery, PathsReachElementsInDocumentOrder) {
    XmlObject document(kDocument);
    struct Case {
        const char* path;
        const char* filter;
        std::vector<std::string> found;
    };
    // Names match without regard to case, and duplicates stay: three a elements each step back to
    // the same root, so "a/.." gives r three times. A slash inside brackets does not split the
    // path, text between a closing bracket and the next slash is ignored, and a stray bracket
    // finds nothing.
    const Case cases[] = {
        {"DIAGRUN", "", {"diagRun"}},
        {".", "", {"r"}},
        {"..", "", {}},
        {"a/..", "", {"r", "r", "r"}},
        {"a/b", "", {"b:one", "b:two", "b:three", "b:four"}},
        {"a[@id='2']/b", "", {"b:two", "b:three"}},
        {"a[@id='2']junk/b", "", {"b:two", "b:three"}},
        {"a[*x='/']/b", "", {"b:four"}},
        {"a/x/y", "", {"y"}},
        {"a/x/y/../../b", "", {"b:four"}},
        {"./c", "hello", {"c:hello"}},
        {"c", "Hello", {"c:Hello"}},
        {"c", "hell", {}},
        {"a/b", "four", {"b:four"}},
        {"a", "@id='1'", {"a"}},
        {"a[@id='1']", "@id='2'", {}},
        {"missing/b", "", {}},
        {"a]/b", "", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(document.query(c.path, c.filter)), c.found) << c.path << " " << c.filter;
    }
    // describe compares only names and texts, so these checks pin down which element is returned,
    // by address. Nothing found gives a null pointer.
    EXPECT_EQ(document.queryFirst("a/..", ""), &document);
    EXPECT_EQ(document.queryFirst("a/b", ""), &document.children[1].children[0]);
    EXPECT_EQ(document.queryFirst("nothing", ""), nullptr);
    // The const reference makes the lookup run on a tree that must not change. The text filter
    // passes over "two", the first b of the second a, and reaches "three" at index 1.
    const XmlObject& view = document;
    EXPECT_EQ(view.queryFirst("a[@id='2']/b", "three"), &document.children[2].children[1]);
}

TEST(XmlQuery, ABracketedTextFilterSelectsByTheElementsText) {
    XmlObject document("<r><a>one<b>x</b></a><a>some text<b>y</b><b>z</b></a><a><b>w</b></a></r>");
    struct Case {
        const char* path;
        std::vector<std::string> found;
    };
    // Empty brackets set no condition, so each a contributes its b elements in document order: x,
    // then y and z, then w.
    const Case cases[] = {
        {"a[some text]/b", {"b:y", "b:z"}},
        {"a[one]/b", {"b:x"}},
        {"a[One]/b", {}},   // the text compares case-sensitively
        {"a[some]/b", {}},  // and whole
        {"a[]/b", {"b:x", "b:y", "b:z", "b:w"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(document.query(c.path, "")), c.found) << c.path;
    }
}

TEST(XmlQuery, FilterTerms) {
    struct Case {
        const char* element;
        const char* filter;
        bool holds;
    };
    // "@" tests an attribute and a bare name a child; "*" asks only for presence, whatever the
    // value, and "#" for a contained text. A missing attribute compares as empty. "!b='z'" fails
    // for a lone b with "zz", which contains z, but holds once a second b with "y" lacks it. Plain
    // child terms ignore case, while "#b" does not. Terms are joined by and, but of two terms on
    // the same attribute the later decides.
    const Case cases[] = {
        {"<e id='x'/>", "", true},
        {"<e>hello</e>", "hello", true},
        {"<e>Hello</e>", "hello", false},
        {"<e id='x'/>", "@id='X'", true},
        {"<e ID='x'/>", "@id=\"x\"", true},
        {"<e id='y'/>", "@id='X'", false},
        {"<e/>", "@id=''", true},
        {"<e/>", "@!id='x'", true},
        {"<e id='X'/>", "@!id='x'", false},
        {"<e id='q'/>", "@*id='anything'", true},
        {"<e/>", "@*id='anything'", false},
        {"<e name='AbCd'/>", "@#name='bC'", true},
        {"<e name='AbCd'/>", "@#name='x'", false},
        {"<e/>", "@#name=''", true},
        {"<e><b>hello</b></e>", "#b='ell'", true},
        {"<e><b>hello</b></e>", "#b='ELL'", false},
        {"<e><b>x</b><b>hello</b></e>", "#b='ell'", true},
        {"<e/>", "!b='zz'", true},
        {"<e><b>zz</b></e>", "!b='z'", false},
        {"<e><b>zz</b><b>y</b></e>", "!b='z'", true},
        {"<e><b/></e>", "*b='1'", true},
        {"<e><c/></e>", "*b='1'", false},
        {"<e><b>Hello</b></e>", "b='hello'", true},
        {"<e><b>Hello</b></e>", "b='hell'", false},
        {"<e><B>x</B></e>", "b='X'", true},
        {"<e id='1'><b>x</b></e>", "@id='1' b='x'", true},
        {"<e id='1'><b>x</b></e>", "@id='1'  b='y'", false},
        {"<e id='2'/>", "@id='1' @ID='2'", true},
        {"<e v='&lt;'/>", "@v='&lt;'", true},
        {"<e v='a&quot;b'/>", "@v='a\"b'", true},
        {"<e id='1'/>", "@id='1'>@id='2'", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlObject(c.element).matchesFilter(c.filter), c.holds)
            << c.element << " " << c.filter;
    }
}

TEST(XmlQuery, PropertyTerms) {
    XmlObject device("<device/>");
    device.addProperty("n", "caption", "Value", 0);
    device.addProperty("other", "caption", "x", 0);
    struct Case {
        const char* filter;
        bool holds;
    };
    // Property terms ignore case even for contained text: "AL" is found in "Value", unlike the
    // "#b" terms on children. With "*" the value plays no part, so "zzz" holds for n and fails
    // only for the absent m.
    const Case cases[] = {
        {"$n='value'", true},
        {"$N='Value'", true},
        {"$n='w'", false},
        {"$!n='w'", true},
        {"$!n='value'", false},
        {"$#n='AL'", true},
        {"$#n='q'", false},
        {"$*n='zzz'", true},
        {"$*m='zzz'", false},
        {"$m='Value'", false},
        {"$n='Value' $other='x'", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device.matchesFilter(c.filter), c.holds) << c.filter;
    }
}

TEST(XmlQuery, MalformedFilterRaisesTheParserError) {
    XmlObject document(kDocument);
    try {
        document.query("a", "a=1");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // The filter is read as the attributes of a filter tag, which explains the position:
        // "<filter " takes eight characters, "a" and "=" take the ninth and tenth, and the
        // unquoted 1 is the eleventh.
        EXPECT_STREQ(error.what(),
                     "XML Parsing Error (line 1, position 11) Single or double quote expected: 1 "
                     "attribute: a tag value: filter\n\n\n<filter/>\n");
    }
    // Every term is evaluated, so a broken property term raises even after a failed one.
    EXPECT_THROW(XmlObject("<e><property name='a'/></e>").matchesFilter("@id='nope' $a'b='v'"),
                 std::runtime_error);
    // Nothing to test the filter against: no error.
    EXPECT_TRUE(document.query("missing", "a=1").empty());
}

TEST(XmlQuery, ValueAtNamesAnAttributeOrAText) {
    XmlObject document(kDocument);
    XmlObject noMode("<r><mode/></r>");
    XmlObject empty("<r/>");
    struct Case {
        const XmlObject* element;
        const char* path;
        const char* defaultValue;
        const char* value;
    };
    // The default stands in for a missing element or attribute, not for an empty text: the first
    // key exists and is empty, so the result is empty and the second key is not consulted. Where
    // several elements match, the first supplies the value.
    const Case cases[] = {
        {&document, "mode/@surveyOnly", "0", "1"},
        {&noMode, "mode/@surveyOnly", "0", "0"},
        {&empty, "mode/@surveyOnly", "0", "0"},
        {&document, "key", "dflt", ""},
        {&document, "c", "dflt", "hello"},
        {&document, "a[@id='2']/b", "dflt", "two"},
        {&document, "a/b", "dflt", "one"},
        {&document, "missing", "dflt", "dflt"},
        {&document, "@nothing", "dflt", "dflt"},
        {&document.children[0], "@id", "dflt", "1"},
        {&document.children[0], "../c", "dflt", "hello"},
        {&document, "a/x/y/@none", "dflt", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.element->valueAt(c.path, c.defaultValue), c.value) << c.path;
    }
}

}  // namespace

namespace {

// Four a, each with sixteen b: every "b/.." after "a" reaches each a sixteen times more often.
XmlObject wideDocument() {
    std::string text = "<r>";
    for (int a = 0; a < 4; ++a) {
        text += "<a id='" + std::to_string(a) + "'>";
        for (int b = 0; b < 16; ++b) {
            text += "<b id='" + std::to_string(b) + "'/>";
        }
        text += "</a>";
    }
    return XmlObject(text + "</r>");
}

// "a", then "b/.." `times` times.
std::string backAndForth(int times) {
    std::string path = "a";
    for (int i = 0; i < times; ++i) {
        // Each round multiplies the entries by 16 on the wide document: "a" gives 4, one round 64,
        // two rounds 1024.
        path += "/b/..";
    }
    return path;
}

size_t elementsIn(const XmlObject& element) {
    size_t count = 1;
    for (const XmlObject& child : element.children) {
        count += elementsIn(child);
    }
    return count;
}

// The most expansions a walk may make: each element once per step.
size_t expansionBound(const XmlObject& document, const std::string& path) {
    return elementsIn(document) *
           static_cast<size_t>(std::count(path.begin(), path.end(), '/') + 1);
}

// The expansions that `search` makes with queryFirst on this thread.
template <class Search>
size_t expansionsOf(Search search) {
    const size_t before = queryFirstExpansions();
    search();
    return queryFirstExpansions() - before;
}

// queryFirst answers the first entry of query without building it, so it agrees with it on
// short paths and still answers on paths whose full result would be far too large. Its walk
// expands an element once per step however often ".." returns to it; the bound is asserted
// first, so that a walk that re-expands fails before the long paths below would run for minutes.
TEST(XmlQuery, FirstEntryOfPathsThatReturnThroughTheirParents) {
    const XmlObject document = wideDocument();
    struct Case {
        std::string path;
        std::string filter;
    };
    const std::vector<Case> cases = {
        {backAndForth(1), ""},           {backAndForth(2) + "/b", "@id='7'"},
        {backAndForth(3), "@id='3'"},    {"a/../a/../a/b", "@id='15'"},
        {backAndForth(2), "@id='none'"}, {backAndForth(2) + "/../a[@id='2']/b", ""},
        {"a/b/../../a/b/..", "@id='1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path + " " + c.filter);
        const XmlObject* first = nullptr;
        ASSERT_LE(expansionsOf([&] { first = document.queryFirst(c.path, c.filter); }),
                  expansionBound(document, c.path));
        const std::vector<const XmlObject*> all = document.query(c.path, c.filter);
        EXPECT_EQ(first, all.empty() ? nullptr : all.front());
    }
    // 4 * 16^7 entries in full.
    const std::string longPath = backAndForth(7) + "/b";
    const XmlObject* first = nullptr;
    EXPECT_LE(expansionsOf([&] { first = document.queryFirst(longPath, "@id='9'"); }),
              expansionBound(document, longPath));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->parent->getAttribute("id", ""), "0");
    EXPECT_EQ(first->getAttribute("id", ""), "9");
    // valueAt finds its node the same way: 16^9 ways lead to the last a in full.
    std::string flat = "<r>";
    for (int i = 0; i < 16; ++i) {
        flat += "<a x='1'/>";
    }
    const XmlObject sixteen(flat + "</r>");
    std::string path;
    for (int i = 0; i < 8; ++i) {
        path += "a/../";
    }
    path += "a/@x";
    std::string value;
    EXPECT_LE(expansionsOf([&] { value = sixteen.valueAt(path, "none"); }),
              expansionBound(sixteen, path));
    EXPECT_EQ(value, "1");
    // A filter that fails on an element of the result fails the first entry's search too.
    EXPECT_THROW(XmlObject("<r><a/><a><property name='p'/></a></r>").queryFirst("a", "$p'x='v'"),
                 std::runtime_error);
}

TEST(XmlQuery, AResultTooLargeToHoldIsRefused) {
    const XmlObject document = wideDocument();
    // 4097 a: "a/../a" reaches 4097^2 entries, just past the limit of 2^24, so that a query
    // that misses the limit still ends soon (longer paths would run out of memory).
    std::string flat = "<r>";
    for (int i = 0; i < 4097; ++i) {
        flat += "<a/>";
    }
    const XmlObject many(flat + "</r>");
    struct Case {
        const XmlObject* document;
        std::string path;
    };
    const Case cases[] = {
        {&document, backAndForth(7)},
        // The limit holds on the steps after the last "..", too.
        {&many, "a/../a"},
    };
    for (const Case& c : cases) {
        try {
            c.document->query(c.path, "");
            ADD_FAILURE() << c.path << ": no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find("XML path query too large"), std::string::npos)
                << c.path << ": " << error.what();
        }
    }
    // Large results without steps back stay unbounded by this limit.
    EXPECT_EQ(document.query("a/b", "").size(), 64u);
}

}  // namespace
