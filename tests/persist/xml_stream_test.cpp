#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "persist/ptstream.h"
#include "test_classes.h"
#include "xml/xml_object.h"

using namespace wire;

namespace {

class XmlStream : public ::testing::Test {
  protected:
    void SetUp() override { registerTestClasses(); }
};

// Every element's children name it as parent and sit one level below it.
void expectLinked(const XmlObject& element, const std::string& where) {
    for (const XmlObject& child : element.children) {
        EXPECT_EQ(child.parent, &element) << where << "/" << child.name;
        EXPECT_EQ(child.depth(), element.depth() + 1) << where << "/" << child.name;
        expectLinked(child, where + "/" + child.name);
    }
}

std::unique_ptr<XmlObject> readElement(const std::string& bytes) {
    std::unique_ptr<Persistent> read(readFromBytes(bytes));
    // The cast comes before release(), so an object of another class is still destroyed by its
    // first owner when null is returned.
    auto* element = dynamic_cast<XmlObject*>(read.get());
    if (element == nullptr) {
        return nullptr;
    }
    read.release();
    return std::unique_ptr<XmlObject>(element);
}

TEST_F(XmlStream, LayoutOfAnElementWithAttributeAndChild) {
    XmlObject root("<a x=\"1\">t<b/></a>");
    // After name and text come the parent (null, one byte) and the depth, then the four lists. The
    // root is 0, the attribute 1 and the child 2. The child's parent is a back-reference to 0, its
    // depth is 1 and its own lists are empty.
    const std::string expected =
        u8(3) + u32(0) + text("XmlObject") + u32(0) + text("a") + text("t") + u8(0) + u32(0) +
        u64(1) + u8(2) + u32(1) + u32(0) + text("x") + text("1") +  // attributes
        u64(0) + u64(0) +                                           // declaration, instructions
        u64(1) + u8(2) + u32(2) + u32(0) + text("b") + text("") +   // children
        u8(1) + u32(0) + u32(1) + u64(0) + u64(0) + u64(0) + u64(0);
    EXPECT_EQ(writeToBytes(&root), expected);
}

TEST_F(XmlStream, TreesSurviveARoundTrip) {
    std::string wide = "<wide>";
    // 150 children with three each, plus the root, make 601 elements.
    for (int i = 0; i < 150; ++i) {
        wide += "<c n=\"" + std::to_string(i) + "\"><g/><g>text</g><g a=\"b\"/></c>";
    }
    wide += "</wide>";
    const std::string texts[] = {
        "<a/>",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?pi data?><root a=\"1\" b=\"&amp;\">"
        "<x>one</x><y><z deep=\"yes\">two</z></y><x/></root>",
        wide,
    };
    for (const std::string& source : texts) {
        XmlObject original(source);
        std::unique_ptr<XmlObject> read = readElement(writeToBytes(&original));
        ASSERT_NE(read, nullptr);
        // Compares the texts of both trees and not the source, so the way toText() lays out its
        // output does not matter.
        EXPECT_EQ(read->toText(), original.toText());
        EXPECT_EQ(read->parent, nullptr);
        expectLinked(*read, read->name);
    }
}

TEST_F(XmlStream, ElementReadByValueIntoPlace) {
    XmlObject original("<list><item>1</item><item>2</item></list>");
    std::ostringstream out;
    {
        optstream stream(out);
        stream.writeObject(original);
    }
    std::istringstream source(out.str());
    iptstream in(source);
    XmlObject read;
    in.readObject(read);
    in.finish();
    EXPECT_EQ(read.toText(), original.toText());
    // The top-level children have to point to the local object that was filled in place.
    expectLinked(read, "list");
}

// Links that a tree built by hand may lack are restored; a child claiming another parent is
// not a tree.
TEST_F(XmlStream, ReadingRestoresLinks) {
    XmlObject root("<r><a><b/></a><c/></r>");
    root.children[0].parent = nullptr;
    root.children[1].setDepth(1000000);
    std::unique_ptr<XmlObject> read = readElement(writeToBytes(&root));
    ASSERT_NE(read, nullptr);
    expectLinked(*read, "r");

    XmlObject crossed("<r><a/><c/></r>");
    crossed.children[1].parent = &crossed.children[0];
    EXPECT_EQ(readError(writeToBytes(&crossed)), "XmlObject child read with another parent");
}

TEST_F(XmlStream, NestingIsBounded) {
    const auto chain = [](int levels) {
        XmlObject root;
        root.name = "n";
        XmlObject* at = &root;
        for (int i = 1; i < levels; ++i) {
            XmlObject child;
            child.name = "n";
            at = &at->addChild(std::move(child));
        }
        return root;
    };
    const XmlObject allowed = chain(static_cast<int>(iptstream::maximumNesting));
    std::unique_ptr<XmlObject> read = readElement(writeToBytes(&allowed));
    ASSERT_NE(read, nullptr);
    const XmlObject* deepest = read.get();
    while (!deepest->children.empty()) {
        deepest = &deepest->children[0];
    }
    EXPECT_EQ(deepest->depth(), static_cast<int32_t>(iptstream::maximumNesting) - 1);

    const XmlObject tooDeep = chain(static_cast<int>(iptstream::maximumNesting) + 1);
    EXPECT_EQ(readError(writeToBytes(&tooDeep)),
              "Objects nested too deeply in the persistence stream");
}

}  // namespace
