#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>

#include "xml/xml_object.h"

namespace {

namespace fs = std::filesystem;

const std::string kRecords =
    "<r n='0'>text<c/></r>\n"
    "<r n='1'/>\n"
    "<r n='2'><d>deep</d></r>\n";

class XmlFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The fixture's address tells apart tests of the same name, but it can repeat in a later
        // run.
        directory_ =
            fs::temp_directory_path() / (std::string("durizer-xml-") + info->name() + "-" +
                                         std::to_string(reinterpret_cast<uintptr_t>(this)));
        // Clears what a run that ended before TearDown may have left under the same name.
        fs::remove_all(directory_);
        fs::create_directories(directory_);
    }
    void TearDown() override { fs::remove_all(directory_); }

    std::string path(const std::string& name) const { return (directory_ / name).string(); }

    // Binary mode keeps "\r\n" and zero bytes as given. The stream closes on return, so the caller
    // can open the file at once.
    std::string writeFile(const std::string& name, const std::string& bytes) const {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
        return path(name);
    }

    std::string readFile(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path directory_;
};

TEST_F(XmlFileTest, NothingToLoadLeavesTheElementAsItWas) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The explicit length 5 is needed: without it the string would end at the leading zero byte
    // and repeat the empty case.
    const Case cases[] = {
        {"empty.xml", ""},
        {"zero.xml", std::string("\0<a/>", 5)},
    };
    for (const Case& c : cases) {
        writeFile(c.name, c.bytes);
    }
    fs::create_directory(path("directory.xml"));
    for (const char* name : {"missing.xml", "empty.xml", "zero.xml", "directory.xml"}) {
        for (bool indexed : {false, true}) {
            // A fresh element for each load shows that a refused load neither clears nor partly
            // fills it.
            XmlObject element("<keep x='1'><c/></keep>");
            EXPECT_FALSE(element.loadFile(path(name), false, indexed, -1)) << name;
            EXPECT_EQ(element.toText(), "<keep x=\"1\">\n  <c/>\n</keep>\n") << name;
        }
    }
    EXPECT_FALSE(XmlObject().removeEntry(path("missing.xml"), 0, false));
    EXPECT_FALSE(XmlObject().removeEntry(path("zero.xml"), 0, false));
}

TEST_F(XmlFileTest, BlankFileLoadsAsEmptyElement) {
    writeFile("blank.xml", " \r\n\t\n");
    XmlObject element("<keep/>");
    // Blank content counts as loaded, unlike a file of zero bytes, and it does replace the old
    // element.
    EXPECT_TRUE(element.loadFile(path("blank.xml"), false, false, -1));
    EXPECT_TRUE(element.name.empty());
    EXPECT_EQ(element.toText(), "");
}

TEST_F(XmlFileTest, PlainLoadReadsTheRootOnly) {
    writeFile("plain.xml", "<?xml version='1.0'?>\r\n<r a='1'>\r\n  <b>t</b>\r\n</r>\r\nafter <<");
    XmlObject element("<keep/>");
    EXPECT_TRUE(element.loadFile(path("plain.xml"), false, false, -1));
    EXPECT_EQ(element.toText(), "<?xml version=\"1.0\"?>\n<r a=\"1\">\n  <b>t</b>\n</r>\n");

    // Loading into an element inside a tree detaches it.
    XmlObject tree("<t><slot/></t>");
    // The slot keeps its place in the tree's children; only its parent link is dropped, while its
    // new children point back to it.
    XmlObject& slot = tree.children[0];
    EXPECT_TRUE(slot.loadFile(path("plain.xml"), false, false, -1));
    EXPECT_EQ(slot.parent, nullptr);
    EXPECT_EQ(slot.name, "r");
    ASSERT_EQ(slot.children.size(), 1u);
    EXPECT_EQ(slot.children[0].parent, &slot);
}

TEST_F(XmlFileTest, RecordFiles) {
    writeFile("records.xml", kRecords + "\n  \n");
    struct Case {
        bool indexed;
        int which;
        bool loaded;
        const char* written;
    };
    // An index holds one entry per record, with attributes but no content. A record number out of
    // range returns false yet still replaces the element: with an empty xmlIndex when indexed,
    // with nothing otherwise. Without an index, -1 gives the same result as 0. The blank lines at
    // the end of the file do not count as record 3.
    const Case cases[] = {
        {true, -1, true,
         "<xmlIndex>\n  <r n=\"0\"/>\n  <r n=\"1\"/>\n  <r n=\"2\"/>\n</xmlIndex>\n"},
        {true, 1, true, "<xmlIndex>\n  <r n=\"1\"/>\n</xmlIndex>\n"},
        {true, 3, false, "<xmlIndex/>\n"},
        {false, 0, true, "<r n=\"0\">text  <c/>\n</r>\n"},
        {false, 2, true, "<r n=\"2\">\n  <d>deep</d>\n</r>\n"},
        {false, 3, false, ""},
        {false, -1, true, "<r n=\"0\">text  <c/>\n</r>\n"},
    };
    for (const Case& c : cases) {
        XmlObject element("<keep/>");
        EXPECT_EQ(element.loadFile(path("records.xml"), false, c.indexed, c.which), c.loaded)
            << c.indexed << " " << c.which;
        EXPECT_EQ(element.toText(), c.written) << c.indexed << " " << c.which;
    }
}

TEST_F(XmlFileTest, RecordWalkStopsAtTrailingComment) {
    writeFile("commented.xml", "<a/><!-- end --><?pi?>\n");
    XmlObject index;
    EXPECT_TRUE(index.loadFile(path("commented.xml"), false, true, -1));
    EXPECT_EQ(index.toText(), "<xmlIndex>\n  <a/>\n</xmlIndex>\n");
    XmlObject second;
    EXPECT_FALSE(second.loadFile(path("commented.xml"), false, false, 1));
    EXPECT_FALSE(XmlObject().removeEntry(path("commented.xml"), 1, false));
}

TEST_F(XmlFileTest, ParseErrorsPassOutKeepingWhatWasRead) {
    writeFile("bom.xml", "\xEF\xBB\xBF<r/>");
    writeFile("broken.xml", "<r><a/><b x=1/></r>");
    // The same element serves both loads, so the last check also shows that the failing b is not
    // stored while the finished a is.
    XmlObject element;
    try {
        element.loadFile(path("bom.xml"), false, false, -1);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(
            error.what(),
            "XML Parsing Error (line 1, position 1) Left angle bracket character expected");
    }
    EXPECT_THROW(element.loadFile(path("broken.xml"), false, false, -1), std::runtime_error);
    EXPECT_EQ(element.toText(), "<r>\n  <a/>\n</r>\n");
}

TEST_F(XmlFileTest, SaveWritesTheTextExactly) {
    XmlObject element("<r a='1'><b>x&amp;y</b></r>");
    element.declaration() = {{"encoding", "UTF-8"}};
    ASSERT_TRUE(element.saveFile(path("saved.xml"), false));
    EXPECT_EQ(readFile("saved.xml"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r a=\"1\">\n  <b>x&amp;y</b>\n</r>\n");
    EXPECT_FALSE(element.saveFile(path("no/such/dir/file.xml"), false));
    EXPECT_FALSE(element.saveFile(directory_.string(), false));
}

TEST_F(XmlFileTest, ScrambledFilesRoundTrip) {
    XmlObject element("<r a='\xE4\xFE'><b>text</b><c/></r>");
    ASSERT_TRUE(element.saveFile(path("scrambled.xml"), true));
    const std::string stored = readFile("scrambled.xml");
    const std::string plain = element.toText();
    ASSERT_EQ(stored.size(), plain.size());
    EXPECT_NE(stored, plain);

    XmlObject loaded;
    EXPECT_TRUE(loaded.loadFile(path("scrambled.xml"), true, false, -1));
    EXPECT_EQ(loaded.toText(), plain);

    std::string records = kRecords;
    XmlObject::scramble(records);
    writeFile("records.bin", records);
    XmlObject index;
    EXPECT_TRUE(index.loadFile(path("records.bin"), true, true, -1));
    EXPECT_EQ(index.children.size(), 3u);
    // Scrambling depends on a byte's offset, so cutting a record means more than dropping its
    // bytes. Record 1 takes 11 bytes, which moves record 2 from offset 33 to 22, and its text has
    // to be scrambled again for the new place or the unscramble below would garble it.
    EXPECT_TRUE(XmlObject().removeEntry(path("records.bin"), 1, true));
    std::string after = readFile("records.bin");
    XmlObject::unscramble(after);
    EXPECT_EQ(after, "<r n='0'>text<c/></r>\n<r n='2'><d>deep</d></r>\n");
}

// A document far longer than one written piece, with texts longer than a piece too: the file
// holds exactly the text, and a scrambled one is that text scrambled from its first byte.
TEST_F(XmlFileTest, LargeDocumentsAreWrittenWholeInPieces) {
    XmlObject element = XmlObject::named("r");
    for (int i = 0; i < 5000; ++i) {
        XmlObject entry = XmlObject::named("e");
        entry.setAttribute("n", std::to_string(i));
        entry.setText(std::string(static_cast<size_t>(i % 50), 'x') + "&<>\xC3\xA4");
        element.addChild(std::move(entry));
    }
    element.addChild(XmlObject::named("long")).setText(std::string(200000, 'y'));
    const std::string plain = element.toText();
    ASSERT_GT(plain.size(), 3u * 65536u);

    ASSERT_TRUE(element.saveFile(path("plain.xml"), false));
    EXPECT_EQ(readFile("plain.xml"), plain);
    ASSERT_TRUE(element.saveFile(path("scrambled.xml"), true));
    std::string scrambled = plain;
    XmlObject::scramble(scrambled);
    EXPECT_EQ(readFile("scrambled.xml"), scrambled);

    std::ostringstream written;
    element.write(written);
    EXPECT_EQ(written.str(), plain);
}

TEST(XmlScramble, ShiftsEveryByteAndStartsAtTheFirstKeyCharacter) {
    std::string all;
    // Passes each byte value three times at different key places: with a key of 67, byte 0 stands
    // at offsets 0, 256 and 512, which are key places 0, 55 and 43.
    for (int i = 0; i < 256 * 3; ++i) {
        all += static_cast<char>(i);
    }
    std::string text = all;
    XmlObject::scramble(text);
    EXPECT_EQ(text.size(), all.size());
    EXPECT_NE(text, all);
    XmlObject::unscramble(text);
    EXPECT_EQ(text, all);

    std::string shortText(10, 'A');
    std::string longText(200, 'A');
    XmlObject::scramble(shortText);
    XmlObject::scramble(longText);
    EXPECT_EQ(longText.substr(0, 10), shortText);
    // The key is 67 printable characters: every shift of 'A' lands in 'A' + 0x20..0x7E, and
    // the pattern repeats after 67 bytes.
    for (size_t i = 0; i < longText.size(); ++i) {
        // The largest result is 65 + 126 = 191, so nothing wraps and the difference is the shift
        // itself. The unsigned cast matters where char is signed.
        const int shift = static_cast<unsigned char>(longText[i]) - 'A';
        EXPECT_GE(shift, 0x20);
        EXPECT_LE(shift, 0x7E);
        if (i >= 67) {
            EXPECT_EQ(longText[i], longText[i - 67]);
        }
    }
    // Rules out a key that shifts by one constant amount.
    EXPECT_NE(longText.substr(0, 67).find_first_not_of(longText[0]), std::string::npos);

    // A byte that the shift turns into zero stays part of the text.
    std::string probe(1, 'A');
    XmlObject::scramble(probe);
    // Builds the byte that the first shift carries to 256, which is zero in a byte. For a shift of
    // 0x20 that is 224, since 224 + 32 = 256.
    std::string wrap(1, static_cast<char>(256 - (static_cast<unsigned char>(probe[0]) - 'A')));
    XmlObject::scramble(wrap);
    EXPECT_EQ(wrap, std::string(1, '\0'));
    XmlObject::unscramble(wrap);
    EXPECT_EQ(wrap.size(), 1u);
}

TEST_F(XmlFileTest, RemoveEntryCutsOneRecordSpan) {
    struct Case {
        int index;
        bool removed;
        const char* remaining;
    };
    // A cut takes the record together with one line break, and the others keep their bytes, single
    // quotes included. Here -1 is refused, though loadFile accepts it. A null remaining text means
    // the file must be unchanged.
    const Case cases[] = {
        {0, true, "<r n='1'/>\n<r n='2'><d>deep</d></r>\n"},
        {1, true, "<r n='0'>text<c/></r>\n<r n='2'><d>deep</d></r>\n"},
        {2, true, "<r n='0'>text<c/></r>\n<r n='1'/>\n"},
        {3, false, nullptr},
        {-1, false, nullptr},
    };
    for (const Case& c : cases) {
        writeFile("records.xml", kRecords);
        EXPECT_EQ(XmlObject().removeEntry(path("records.xml"), c.index, false), c.removed);
        EXPECT_EQ(readFile("records.xml"), c.remaining != nullptr ? c.remaining : kRecords)
            << c.index;
    }
}

}  // namespace
