#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/text_compare.h"
#include "xml/xml_object.h"

namespace {

// Every child links to its parent and sits one level below it; only the top keeps a declaration.
void expectConsistent(const XmlObject& element) {
    for (const XmlObject& child : element.children) {
        EXPECT_EQ(child.parent, &element) << child.name;
        EXPECT_EQ(child.depth(), element.depth() + 1) << child.name;
        EXPECT_TRUE(child.declaration().empty()) << child.name;
        expectConsistent(child);
    }
}

// A count of 0 compares whole texts; any other count limits the comparison to that many bytes, so
// "<?XML x" equals "<?xml" at 5.
TEST(XmlCompareNoCase, ComparesWholeTextsIgnoringAsciiCase) {
    struct Case {
        const char* a;
        const char* b;
        size_t count;
        int sign;
    };
    // The last row of pairs guards the folding. 0xC4 and 0xE4, and also "[" and "{", lie 0x20
    // apart like a letter and its other case, yet must stay different. 0x80 must rank above 0x7F,
    // which fails if bytes are compared as signed char.
    const Case cases[] = {
        {"diagRun", "DIAGRUN", 0, 0}, {"abc", "abd", 0, -1},    {"abd", "ABC", 0, 1},
        {"ab", "abc", 0, -1},         {"abc", "ab", 0, 1},      {"", "", 0, 0},
        {"<?XML x", "<?xml", 5, 0},   {"<?xmz", "<?xml", 5, 1}, {"ab", "abc", 2, 0},
        {"\xC4", "\xE4", 0, -1},      {"[", "{", 0, -1},        {"a\x80", "A\x7F", 0, 1},
    };
    for (const Case& c : cases) {
        const int result = compareNoCase(c.a, c.b, c.count);
        // Only the sign is promised, so the result is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " / " << c.b;
        if (c.count == 0) {
            const int fromStrings = compareNoCase(std::string(c.a), std::string(c.b));
            EXPECT_EQ((fromStrings > 0) - (fromStrings < 0), c.sign) << c.a << " / " << c.b;
        }
    }
}

TEST(XmlElement, EmptyTextGivesEmptyRoot) {
    XmlObject element("");
    EXPECT_TRUE(element.name.empty());
    EXPECT_EQ(element.parent, nullptr);
    EXPECT_EQ(element.depth(), 0);
    EXPECT_TRUE(element.children.empty());
    EXPECT_EQ(element.toText(), "");
}

// The default is for a missing attribute only; one that is present but empty gives "". Lookup
// ignores case, while the name keeps the spelling it was parsed with.
TEST(XmlElement, GetAttributeDistinguishesMissingFromEmpty) {
    XmlObject element("<a Present=''/>");
    EXPECT_EQ(element.getAttribute("absent", "dflt"), "dflt");
    EXPECT_EQ(element.getAttribute("PRESENT", "dflt"), "");
    EXPECT_EQ(element.findAttribute("absent"), nullptr);
    ASSERT_NE(element.findAttribute("present"), nullptr);
    EXPECT_EQ(element.findAttribute("present")->name, "Present");
}

// The named calls read and change the same element as the fields do.
TEST(XmlElement, NamedCallsMatchTheFields) {
    XmlObject built = XmlObject::named("Reply");
    EXPECT_EQ(built.toText(), "<Reply/>\n");
    built.setText("a & b");
    built.setAttribute("k", "v");
    built.addChild(XmlObject::named("c"));
    EXPECT_EQ(built.toText(), "<Reply k=\"v\">a &amp; b  <c/>\n</Reply>\n");
    EXPECT_EQ(built.text(), built.value);

    const XmlObject parsed = XmlObject::fromText("<r A='1' b=''>t<x/><Y/></r>");
    struct Tag {
        const char* tag;
        bool matches;
    };
    for (const Tag& t : {Tag{"r", true}, Tag{"R", true}, Tag{"", false}, Tag{"rr", false}}) {
        EXPECT_EQ(parsed.hasTag(t.tag), t.matches) << t.tag;
    }
    EXPECT_EQ(parsed.text(), "t");
    EXPECT_EQ(parsed.getAttribute("a"), "1");
    EXPECT_EQ(parsed.getAttribute("B", "absent"), "");
    EXPECT_EQ(parsed.getAttribute("c"), "");
    ASSERT_EQ(parsed.childElements().size(), 2u);
    EXPECT_EQ(&parsed.childElements()[1], &parsed.children[1]);
    ASSERT_EQ(parsed.attributeList().size(), 2u);
    EXPECT_EQ(parsed.attributeList()[0].name, "A");
    EXPECT_TRUE(XmlObject::named("e").childElements().empty());
    EXPECT_TRUE(XmlObject::named("e").attributeList().empty());
    EXPECT_THROW(XmlObject::fromText("<r>"), std::runtime_error);
}

TEST(XmlElement, SetAttributeReplacesInPlaceKeepingStoredName) {
    XmlObject element("<a first='1' name='old' last='3'/>");
    // The returned reference points into the attribute vector. It is used up before the next call
    // appends, because growth may move the storage.
    XmlAttribute& stored = element.setAttribute("NAME", "new");
    EXPECT_EQ(&stored, &element.attributes[1]);
    ASSERT_EQ(element.attributes.size(), 3u);
    EXPECT_EQ(element.attributes[1].name, "name");
    EXPECT_EQ(element.attributes[1].value, "new");
    XmlAttribute& appended = element.setAttribute("Extra", std::string("x"));
    EXPECT_EQ(&appended, &element.attributes.back());
    EXPECT_EQ(element.toText(), "<a first=\"1\" name=\"new\" last=\"3\" Extra=\"x\"/>\n");
}

// A value ends before the first byte that is not accepted: controls other than tab, line feed and
// carriage return, and 0xFF. A null pointer stores an empty value, so the attribute still exists.
TEST(XmlElement, SetAttributeCutsAtFirstRejectedByte) {
    struct Case {
        const char* value;
        std::string stored;
    };
    // The literals are split because a hex escape takes every hex digit that follows: "\x01cd"
    // would be read as one escape.
    const Case cases[] = {
        {"ab\x01"
         "cd",
         "ab"},
        {"a\xFF"
         "b",
         "a"},
        {"a\x7F\x80\xFE"
         "b",
         "a\x7F\x80\xFE"
         "b"},
        {"t\tl\nc\r.", "t\tl\nc\r."},
        {"\x1F", ""},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        XmlObject element;
        element.name = "a";
        element.setAttribute("v", c.value);
        EXPECT_EQ(element.getAttribute("v", "missing"), c.stored);
    }
}

TEST(XmlElement, RemoveAttributeRemovesEveryMatch) {
    XmlObject element;
    // Filled directly, since setAttribute would match "X" to "x" and replace it instead of adding
    // a second entry.
    element.attributes = {{"x", "1"}, {"y", "2"}, {"X", "3"}};
    element.removeAttribute("x");
    ASSERT_EQ(element.attributes.size(), 1u);
    EXPECT_EQ(element.attributes[0].name, "y");
    element.removeAttribute("nothing");
    EXPECT_EQ(element.attributes.size(), 1u);
}

TEST(XmlElement, ChildrenNamedIgnoresCaseAndKeepsOrder) {
    XmlObject element("<r><b i='0'/><c/><B i='1'/></r>");
    // The results point into the children vector and hold only until that vector changes.
    const std::vector<XmlObject*> found = element.childrenNamed("b");
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], &element.children[0]);
    EXPECT_EQ(found[1], &element.children[2]);
    EXPECT_TRUE(element.childrenNamed("d").empty());
}

// The double quote is escaped only inside an attribute, where it would end the value. The
// apostrophe is left alone in both, as the writer delimits with double quotes. Tabs and line ends
// become references in both forms.
TEST(XmlElement, AttributeAndTextFormsEscapeDifferently) {
    XmlObject element;
    element.name = "a";
    element.setAttribute("v", "say \"it's\" & <go>\t\n\r");
    element.value = "say \"it's\" & <go>\t\n\r";
    EXPECT_EQ(element.toText(),
              "<a v=\"say &quot;it's&quot; &amp; &lt;go&gt;&#09;&#10;&#13;\">"
              "say \"it's\" &amp; &lt;go&gt;&#09;&#10;&#13;</a>\n");
}

TEST(XmlElement, WriterShapes) {
    struct Case {
        const char* text;
        const char* written;
    };
    // An element without children stays on one line. Text before a child is followed directly by
    // the child's indentation, without a line break, as in "<a>x  <b/>".
    const Case cases[] = {
        {"<a x='1'/>", "<a x=\"1\"/>\n"},
        {"<a x='1'>some text</a>", "<a x=\"1\">some text</a>\n"},
        {"<a x='1'><b/><c/></a>", "<a x=\"1\">\n  <b/>\n  <c/>\n</a>\n"},
        {"<a>x<b/></a>", "<a>x  <b/>\n</a>\n"},
        {"<a><b><c>t</c></b></a>", "<a>\n  <b>\n    <c>t</c>\n  </b>\n</a>\n"},
        {"<?a-b c?><r/>", "<?a-b c?>\n<r/>\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XmlObject(c.text).toText(), c.written) << c.text;
    }
}

TEST(XmlElement, UnnamedElementWritesNoTags) {
    XmlObject element;
    element.instructions() = {"<?pi?>", ""};
    element.attributes = {{"k", "v"}, {"", "ignored"}};
    element.value = "t&";
    EXPECT_EQ(element.toText(), "<?pi?>\n k=\"v\" t&amp;");
    element.value.clear();
    element.addChild(XmlObject("<b/>"));
    EXPECT_EQ(element.toText(), "<?pi?>\n k=\"v\" \n  <b/>\n");
}

TEST(XmlElement, DeclarationIsNormalisedToVersionFirst) {
    struct Case {
        std::vector<XmlAttribute> declaration;
        const char* firstLine;
        std::vector<std::string> namesAfter;
    };
    const Case cases[] = {
        {{{"encoding", "UTF-8"}},
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
         {"version", "encoding"}},
        {{{"Version", "2.0"}}, "<?xml version=\"2.0\"?>", {"version"}},
        {{{"a", "1"}, {"VERSION", "1.1"}, {"version", "9"}},
         "<?xml version=\"1.1\" a=\"1\"?>",
         {"version", "a"}},
        {{{"version", "1.0"}}, "<?xml version=\"1.0\"?>", {"version"}},
        {{{"version", "x"}, {"version", "y"}},
         "<?xml version=\"x\" version=\"y\"?>",
         {"version", "version"}},
    };
    for (const Case& c : cases) {
        XmlObject root("<r/>");
        root.declaration() = c.declaration;
        const std::string text = root.toText();
        EXPECT_EQ(text, std::string(c.firstLine) + "\n<r/>\n");
        std::vector<std::string> names;
        for (const XmlAttribute& attribute : root.declaration()) {
            names.push_back(attribute.name);
        }
        EXPECT_EQ(names, c.namesAfter) << c.firstLine;
    }
}

TEST(XmlElement, ConstWriterNormalisesWithoutStoring) {
    XmlObject root("<r/>");
    root.declaration() = {{"encoding", "x"}};
    const XmlObject& view = root;
    EXPECT_EQ(view.toText(), "<?xml version=\"1.0\" encoding=\"x\"?>\n<r/>\n");
    EXPECT_EQ(root.declaration().size(), 1u);
    std::ostringstream out;
    root.write(out);
    EXPECT_EQ(out.str(), view.toText());
    EXPECT_EQ(root.declaration().size(), 2u);
}

TEST(XmlElement, AddChildStoresACopyWithoutDeclaration) {
    XmlObject child("<?xml version='1.0'?><c><d/></c>");
    ASSERT_EQ(child.declaration().size(), 1u);
    XmlObject parent("<p/>");
    XmlObject& stored = parent.addChild(child);
    EXPECT_EQ(&stored, &parent.children.back());
    EXPECT_TRUE(stored.declaration().empty());
    EXPECT_EQ(child.declaration().size(), 1u);
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(parent.toText(), "<p>\n  <c>\n    <d/>\n  </c>\n</p>\n");
    child.name = "changed";
    EXPECT_EQ(stored.name, "c");
    expectConsistent(parent);
}

// The argument lies inside the tree being extended. It has to be copied before the children vector
// grows, or the append could read from storage that has moved, or copy an element that already
// contains its own copy.
TEST(XmlElement, AddChildOfItselfOrASibling) {
    XmlObject element("<a><b/></a>");
    element.addChild(element);
    element.addChild(element.children[0]);
    EXPECT_EQ(element.toText(), "<a>\n  <b/>\n  <a>\n    <b/>\n  </a>\n  <b/>\n</a>\n");
    expectConsistent(element);
}

TEST(XmlElement, MovedChildIsSettledBelowItsNewParent) {
    XmlObject parent("<p><x/></p>");
    parent.children[0].addChild(XmlObject("<y/>"));
    XmlObject child("<?xml version='1.0'?><c><d><e/></d></c>");
    XmlObject& stored = parent.children[0].addChild(std::move(child));
    EXPECT_EQ(stored.depth(), 2);
    EXPECT_EQ(stored.children[0].children[0].depth(), 4);
    EXPECT_TRUE(stored.declaration().empty());
    expectConsistent(parent);
}

TEST(XmlElement, CopiesAreRootsRenumberedFromZero) {
    XmlObject document("<?xml version='1.0'?><a><b><c><d x='1'><e/></d></c></b></a>");
    XmlObject& deep = document.children[0].children[0].children[0];
    ASSERT_EQ(deep.name, "d");
    ASSERT_EQ(deep.depth(), 3);
    EXPECT_EQ(deep.toText(), "      <d x=\"1\">\n        <e/>\n      </d>\n");

    XmlObject copy(deep);
    EXPECT_EQ(copy.parent, nullptr);
    EXPECT_EQ(copy.depth(), 0);
    EXPECT_EQ(copy.toText(), "<d x=\"1\">\n  <e/>\n</d>\n");
    expectConsistent(copy);

    XmlObject documentCopy(document);
    EXPECT_EQ(documentCopy.declaration().size(), 1u);
    EXPECT_EQ(documentCopy.toText(), document.toText());
    expectConsistent(documentCopy);

    std::unique_ptr<Persistent> cloned(document.clone());
    auto* clonedElement = dynamic_cast<XmlObject*>(cloned.get());
    ASSERT_NE(clonedElement, nullptr);
    EXPECT_EQ(clonedElement->toText(), document.toText());
    expectConsistent(*clonedElement);
}

TEST(XmlElement, CopyAssignmentMakesARootEvenInsideATree) {
    XmlObject tree("<r><a><b/></a><z/></r>");
    const XmlObject source("<?xml version='1.0'?><n><m/></n>");
    tree.children[0] = source;
    XmlObject& assigned = tree.children[0];
    EXPECT_EQ(assigned.parent, nullptr);
    EXPECT_EQ(assigned.depth(), 0);
    EXPECT_EQ(assigned.declaration().size(), 1u);
    EXPECT_EQ(assigned.children[0].depth(), 1);
    expectConsistent(assigned);
}

TEST(XmlElement, AssigningWithinOneTreeIsSafe) {
    XmlObject element("<a><b><c/></b></a>");
    const XmlObject& same = element;
    element = same;
    EXPECT_EQ(element.toText(), "<a>\n  <b>\n    <c/>\n  </b>\n</a>\n");

    // The source is a child of the target, so it must be taken out before the target's old
    // children are destroyed.
    element = element.children[0];
    EXPECT_EQ(element.toText(), "<b>\n  <c/>\n</b>\n");
    expectConsistent(element);

    XmlObject other("<x><y><z/></y></x>");
    // The reverse case: the source contains the target. The result is the tree as it was before
    // the assignment, with y still inside.
    other.children[0] = other;
    EXPECT_EQ(other.children[0].toText(), "<x>\n  <y>\n    <z/>\n  </y>\n</x>\n");
    expectConsistent(other.children[0]);
}

TEST(XmlElement, MoveAssignmentKeepsTheTargetsPlace) {
    XmlObject element("<a><b><c><d/></c></b></a>");
    element = std::move(element.children[0]);
    EXPECT_EQ(element.parent, nullptr);
    EXPECT_EQ(element.depth(), 0);
    EXPECT_EQ(element.toText(), "<b>\n  <c>\n    <d/>\n  </c>\n</b>\n");
    expectConsistent(element);
}

TEST(XmlElement, MovingARootKeepsItsChildrenLinked) {
    XmlObject source("<a><b><c/></b></a>");
    // Moving the vector leaves the children where they are, but their parent has a new address, so
    // their links must be redirected.
    XmlObject moved(std::move(source));
    EXPECT_EQ(moved.parent, nullptr);
    expectConsistent(moved);
    std::vector<XmlObject> list;
    for (int i = 0; i < 50; ++i) {
        // Each growth of the list relocates the elements already in it, which puts their
        // children's links to the test repeatedly.
        list.push_back(moved);
    }
    for (const XmlObject& element : list) {
        expectConsistent(element);
    }
}

// Texts read from a document live in storage of that document: whatever leaves it must take
// its texts along, so that it stays whole after the document is gone (the sanitizer build
// reports any text read from freed storage).
TEST(XmlElement, WhatLeavesADocumentOutlivesIt) {
    const std::string kDocument =
        "<document title='a title longer than six bytes'>"
        "<first name='the first child, by name'>its text, which is long<deep "
        "k='a value of some length'>deeper text</deep></first>"
        "<second>the second child's text</second></document>";
    // The first child as written at a level (a moved element keeps its place's depth).
    const auto first = [](const std::string& indent) {
        return indent + "<first name=\"the first child, by name\">its text, which is long" +
               indent + "  <deep k=\"a value of some length\">deeper text</deep>\n" + indent +
               "</first>\n";
    };
    struct Case {
        const char* what;
        std::function<XmlObject(XmlObject& document)> takeOut;
        std::string written;
    };
    const std::vector<Case> cases = {
        {"moved out", [](XmlObject& d) { return XmlObject(std::move(d.children[0])); },
         first("  ")},
        {"copied out", [](XmlObject& d) { return XmlObject(d.children[0]); }, first("")},
        {"moved over another element",
         [](XmlObject& d) {
             XmlObject target("<old a='an old value to be replaced'>old long text</old>");
             target = std::move(d.children[0]);
             return target;
         },
         first("")},
        {"moved below a new parent",
         [](XmlObject& d) {
             XmlObject parent = XmlObject::named("p");
             parent.addChild(std::move(d.children[0]));
             parent.addChild(d.children[1]);
             return parent;
         },
         "<p>\n" + first("  ") + "  <second>the second child's text</second>\n</p>\n"},
        {"its parts moved out",
         [](XmlObject& d) {
             XmlObject kept = XmlObject::named("kept");
             kept.attributes = std::move(d.children[0].attributes);
             kept.value = std::move(d.children[1].value);
             return kept;
         },
         "<kept name=\"the first child, by name\">the second child's text</kept>\n"},
        {"a whole document moved",
         [](XmlObject& d) {
             XmlObject whole(std::move(d));
             return XmlObject(std::move(whole.children[1]));
         },
         "  <second>the second child's text</second>\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto document = std::make_unique<XmlObject>(kDocument);
        XmlObject taken = c.takeOut(*document);
        document.reset();
        EXPECT_EQ(taken.toText(), c.written);
        expectConsistent(taken);
    }
}

// An element inside one document can be filled from another text; it then holds that text's
// storage itself, and can leave after its first document is gone.
TEST(XmlElement, AnElementParsedInsideATreeKeepsItsOwnTexts) {
    auto tree = std::make_unique<XmlObject>(
        "<tree><slot keep='a value that stays with the slot'>slot text</slot></tree>");
    XmlObject& slot = tree->children[0];
    slot.parse("<n v='a parsed value, longer than six'>parsed long text</n>", nullptr, false,
               false);
    XmlObject kept(std::move(slot));
    tree.reset();
    EXPECT_EQ(kept.toText(),
              "  <n keep=\"a value that stays with the slot\" v=\"a parsed value, longer than "
              "six\">parsed long text</n>\n");
}

TEST(XmlElement, ClearKeepsPlace) {
    XmlObject tree("<r><a x='1'>t<b/></a></r>");
    XmlObject& a = tree.children[0];
    a.instructions().push_back("<?p?>");
    a.clear();
    EXPECT_EQ(a.parent, &tree);
    EXPECT_EQ(a.depth(), 1);
    EXPECT_TRUE(a.name.empty() && a.value.empty() && a.attributes.empty() &&
                a.instructions().empty() && a.children.empty());
}

TEST(XmlElement, RenumberAndRelinkRepairLinks) {
    XmlObject tree("<r><a><b/></a></r>");
    tree.children[0].children[0].parent = nullptr;
    tree.children[0].children[0].declaration() = {{"version", "1.0"}};
    tree.children[0].setDepth(7);
    tree.renumber(0);
    tree.relink();
    expectConsistent(tree);
}

TEST(XmlElement, AddPropertyByKind) {
    struct Case {
        int kind;
        const char* written;
    };
    // Kinds 1, 3 and 4 each add one marker attribute. Kinds 0, 2 and the unknown 9 add none, so an
    // unexpected kind is still written as a plain property.
    const Case cases[] = {
        {0, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\"/>"},
        {1, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\" logical=\"1\"/>"},
        {2, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\"/>"},
        {3, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\" techDetail=\"1\"/>"},
        {4, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\" hexData=\"1\"/>"},
        {9, "<property name=\"N\" caption=\"C &amp; D\" value=\"V\"/>"},
    };
    for (const Case& c : cases) {
        XmlObject device("<device/>");
        device.addProperty("N", "C & D", "V", c.kind);
        EXPECT_EQ(device.toText(), std::string("<device>\n  ") + c.written + "\n</device>\n");
        expectConsistent(device);
    }
}

TEST(XmlElement, PersistentSlots) {
    XmlObject element("<a x='1'/>");
    XmlAttribute attribute("n", "v");
    EXPECT_EQ(element.streamableName(), "XmlObject");
    EXPECT_EQ(attribute.streamableName(), "XmlAttribute");
    EXPECT_EQ(element.streamVersion(), 0u);

    XmlObject target("<t/>");
    // Assigning an object of another type changes nothing and still returns the target. Matching
    // types copy the content, and assigning an element to itself must not empty it.
    EXPECT_EQ(target.assign(attribute), &target);
    EXPECT_EQ(target.toText(), "<t/>\n");
    target.assign(element);
    EXPECT_EQ(target.toText(), "<a x=\"1\"/>\n");
    target.assign(target);
    EXPECT_EQ(target.toText(), "<a x=\"1\"/>\n");

    XmlAttribute other;
    other.assign(element);
    EXPECT_TRUE(other.name.empty());
    other.assign(attribute);
    EXPECT_EQ(other.name, "n");
    EXPECT_EQ(other.value, "v");
    std::unique_ptr<Persistent> cloned(attribute.clone());
    EXPECT_EQ(dynamic_cast<XmlAttribute&>(*cloned).value, "v");
}

// Building stays linear because sibling storage may move without re-walking the tree; the
// links must still hold afterwards.
TEST(XmlElement, ManyChildrenKeepValidLinks) {
    XmlObject root("<root/>");
    for (int i = 0; i < 10000; ++i) {
        XmlObject entry("<entry><key/><value/></entry>");
        entry.children[0].value = std::to_string(i);
        if (i % 2 == 0) {
            root.addChild(entry);
        } else {
            root.addChild(std::move(entry));
        }
    }
    ASSERT_EQ(root.children.size(), 10000u);
    expectConsistent(root);
    EXPECT_EQ(root.children[9999].children[0].value, "9999");
    EXPECT_EQ(root.children[1234].children[1].parent->children[0].value, "1234");

    // A deep chain built through the returned links.
    XmlObject chain("<c/>");
    XmlObject* last = &chain;
    for (int i = 0; i < 500; ++i) {
        last = &last->addChild(XmlObject("<c/>"));
    }
    EXPECT_EQ(last->depth(), 500);
    expectConsistent(chain);
}

// Storage taken ahead (a guessed length for a long top-level list, a sibling's shape) must
// neither change the tree nor outlast a guess that was wrong.
void expectCompact(const XmlObject& element) {
    // For an element without children this demands a capacity of 0: storage reserved for a leaf on
    // a wrong guess must be given back.
    EXPECT_LE(element.children.capacity(), 2 * element.children.size()) << element.name;
    for (const XmlObject& child : element.children) {
        expectCompact(child);
    }
}

// The written form of <r> holding one <e> per entry of `shape`, each with that many <k> children
// of `text`, and then `tail` (already written) as the last child.
std::string listDocument(const std::vector<int>& shape, const std::string& text,
                         const std::string& tail) {
    std::string written = "<r>\n";
    for (const int children : shape) {
        // An entry without <k> children carries the text itself, or is self-closing if the text is
        // empty, just as the writer would put it. The caller can therefore compare the result
        // directly with toText().
        if (children == 0) {
            written += text.empty() ? "  <e/>\n" : "  <e>" + text + "</e>\n";
            continue;
        }
        written += "  <e>\n";
        for (int k = 0; k < children; ++k) {
            written += "    <k>" + text + "</k>\n";
        }
        written += "  </e>\n";
    }
    return written + tail + "</r>\n";
}

TEST(XmlElement, ListsOfEveryShapeAreReadWholeAndCompact) {
    const std::string line(100, 'w');
    const std::string bigTail = "  <big>" + std::string(60000, 'b') + "</big>\n";
    std::string manyEmpty;
    for (int i = 0; i < 3000; ++i) {
        manyEmpty += "  <e/>\n";
    }
    std::vector<int> alternating;
    for (int i = 0; i < 300; ++i) {
        // Neighbours with 60, 1 and 0 children make the previous sibling's shape a bad forecast
        // each time.
        alternating.push_back(i % 3 == 0 ? 60 : i % 3 == 1 ? 1 : 0);
    }
    struct Case {
        const char* what;
        std::string text;
        size_t children;
    };
    // The two wrong guesses come from sizes. After 100 entries of 110 bytes, a tail of 60014 bytes
    // looks like some 545 more but is a single child. After 64 such entries, 21000 bytes look like
    // about 190 but hold 3000 entries of 7 bytes.
    const std::vector<Case> cases = {
        {"just below the guess", listDocument(std::vector<int>(64, 2), "v", ""), 64},
        {"just above it", listDocument(std::vector<int>(65, 2), "v", ""), 65},
        {"long uniform list", listDocument(std::vector<int>(5000, 2), "value", ""), 5000},
        {"long list of empty entries", listDocument(std::vector<int>(3000, 0), "", ""), 3000},
        {"guess far too high", listDocument(std::vector<int>(100, 0), line, bigTail), 101},
        {"guess far too low", listDocument(std::vector<int>(64, 0), line, manyEmpty), 3064},
        {"empty entries, then one long text", listDocument(std::vector<int>(64, 0), "", bigTail),
         65},
        {"siblings of changing shape", listDocument(alternating, "v", ""), 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const XmlObject document(c.text);
        EXPECT_EQ(document.children.size(), c.children);
        EXPECT_EQ(document.toText(), c.text);
        expectConsistent(document);
        expectCompact(document);
    }
}

// Every replaced byte at every place of a long text, where runs are scanned many bytes at once.
TEST(XmlElement, EscapesAnywhereInLongTexts) {
    struct Replaced {
        char byte;
        const char* reference;
        bool inText;
    };
    // The quote is the one byte whose flag is false: it is replaced in the attribute but stays in
    // the text.
    const Replaced replaced[] = {
        {'\t', "&#09;", true}, {'\n', "&#10;", true}, {'\r', "&#13;", true}, {'&', "&amp;", true},
        {'<', "&lt;", true},   {'>', "&gt;", true},   {'"', "&quot;", false}};
    for (const Replaced& r : replaced) {
        // Forty positions put the byte before, on and after the edges of 8-, 16- and 32-byte
        // blocks, and also into the remainder at the end.
        for (size_t at = 0; at < 40; ++at) {
            std::string text(40, 'x');
            text[at] = r.byte;
            std::string written = std::string(40, 'x');
            written.replace(at, 1, r.reference);
            XmlObject element;
            element.name = "a";
            element.value = text;
            element.setAttribute("v", text);
            EXPECT_EQ(element.toText(),
                      "<a v=\"" + written + "\">" + (r.inText ? written : text) + "</a>\n")
                << r.reference << " at " << at;
        }
    }
}

// What XML 1.0 in UTF-8 cannot carry is written as "?" at every place of a long text, in both
// forms; UTF-8 and the other characters XML carries keep their bytes.
TEST(XmlElement, WritesOnlyXmlCharactersAnywhereInLongTexts) {
    struct Piece {
        const char* label;
        std::string bytes;
        std::string written;
    };
    const Piece pieces[] = {
        {"control character", "\x01", "?"},
        {"escape", "\x1b", "?"},
        {"delete stays", "\x7f", "\x7f"},
        {"Latin-1", "\xe9", "?"},
        {"0xFF", "\xff", "?"},
        {"two-byte UTF-8", "\xc3\xa9", "\xc3\xa9"},
        {"three-byte UTF-8", "\xe2\x82\xac", "\xe2\x82\xac"},
        {"four-byte UTF-8", "\xf0\x9f\x96\xb1", "\xf0\x9f\x96\xb1"},
        {"U+FFFD stays", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"U+FFFF", "\xef\xbf\xbf", "?"},
        {"surrogate", "\xed\xa0\x80", "???"},
        {"cut short", "\xe2\x82", "??"},
        {"continuation alone", "\x80", "?"},
    };
    for (const Piece& piece : pieces) {
        for (size_t at = 0; at <= 40; ++at) {
            XmlObject element;
            element.name = "a";
            element.value = std::string(at, 'x') + piece.bytes + std::string(40 - at, 'x');
            element.attributes.emplace_back("v", element.value);
            const std::string written =
                std::string(at, 'x') + piece.written + std::string(40 - at, 'x');
            EXPECT_EQ(element.toText(), "<a v=\"" + written + "\">" + written + "</a>\n")
                << piece.label << " at " << at;
        }
    }
}

// A zero byte set into a text is no reference and no character of XML: it is written as "?",
// and escaping goes on after it.
TEST(XmlElement, ZeroBytesInsideTextAreWrittenAsQuestionMarks) {
    XmlObject element;
    element.name = "a";
    element.value = std::string("x\0<y\0", 5);
    element.attributes.emplace_back("v", std::string("\0\"\0&", 4));
    EXPECT_EQ(element.toText(), "<a v=\"?&quot;?&amp;\">x?&lt;y?</a>\n");
}

}  // namespace
