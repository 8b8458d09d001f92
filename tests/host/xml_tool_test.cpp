// mousediag xml: an XML file as the component loads it.

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"
#include "xml/xml_object.h"

namespace {

// The ampersand is stored escaped, so cases that print the second entry show that it is written
// back as &amp;, not as a bare character.
const char* const kDocument = R"(<?xml version="1.0"?>
<dictionary lang="de">
  <entry><key>Success</key><value>Erfolg</value></entry>
  <entry><key>Error</key><value>Fehler &amp; mehr</value></entry>
</dictionary>
)";

// Attribute n equals the zero-based record number, so a wrong pick shows in the output. The middle
// record has text and a child and the first has a child; --index must drop both and keep the
// attributes.
const char* const kRecords = "<r n=\"0\"><c/></r>\n<r n=\"1\">text<c/></r>\n<r n=\"2\"/>\n";

// Expected texts made here come from XmlObject's own writer, so those cases compare the program
// with the library and do not pin the layout. The literal in the filter case does that.
std::string textOf(const std::string& xml) {
    return XmlObject(xml).toText();
}

// What each selected element of the document writes, in order.
std::string queryText(const std::string& xml, const std::string& path, const std::string& filter) {
    // Kept as a named local because the query answers pointers that are read while the loop runs.
    XmlObject document(xml);
    std::string text;
    for (const XmlObject* element : document.query(path, filter)) {
        text += element->toText();
    }
    return text;
}

TEST(XmlTool, PrintsWhatItLoadsAndWhatItSelects) {
    struct Case {
        const char* file;
        std::vector<std::string> options;
        std::string expected;
    };
    // With --value the last argument is the fallback: entry/value matches two entries and prints
    // the first, while nothing/here prints "none". A file of white space alone succeeds with no
    // output, whereas a file of zero bytes ends with status 2 in NothingLoadedExitsWithTwo.
    const Case cases[] = {
        {kDocument, {}, textOf(kDocument)},
        // A selected element is written at its own depth.
        {kDocument,
         {"--query", "entry", "--filter", "key='Error'"},
         "  <entry>\n    <key>Error</key>\n    <value>Fehler &amp; mehr</value>\n  </entry>\n"},
        {kDocument, {"--query", "entry"}, queryText(kDocument, "entry", "")},
        {kDocument, {"--value", "entry/value", "none"}, "Erfolg\n"},
        {kDocument, {"--value", "nothing/here", "none"}, "none\n"},
        {kRecords,
         {"--index"},
         textOf("<xmlIndex><r n=\"0\"/><r n=\"1\"/><r n=\"2\"/></xmlIndex>")},
        {kRecords, {"--index", "--record", "1"}, textOf("<xmlIndex><r n=\"1\"/></xmlIndex>")},
        {kRecords, {"--record", "1"}, textOf("<r n=\"1\">text<c/></r>")},
        // Record 0 is the first record, not "every record".
        {kRecords, {"--index", "--record", "0"}, textOf("<xmlIndex><r n=\"0\"/></xmlIndex>")},
        {kRecords, {"--record", "0"}, textOf("<r n=\"0\"><c/></r>")},
        {" \n\t \r\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.empty() ? std::string(c.file) : c.options[0]);
        TempDir dir;
        writeFile(dir.file("in.xml"), c.file);
        // The file is named without its folder, so the run depends on the directory handed to
        // runHost to find it.
        std::vector<std::string> args = {"xml", "in.xml"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const HostRun run = runHost(args, dir.path());
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
        EXPECT_EQ(run.err, "");
    }
}

TEST(XmlTool, ReadsScrambledFiles) {
    TempDir dir;
    XmlObject document(kDocument);
    // Asserted, because without the file the run below would fail for a reason unrelated to
    // reading.
    ASSERT_TRUE(document.saveFile(dir.file("in.sxml"), true));
    const HostRun run = runHost({"xml", "in.sxml", "--scrambled"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, textOf(kDocument));
}

TEST(XmlTool, ParseErrorIsTheParsersMessageAlone) {
    // A closing tag that does not match, an attribute value without quotes, and a UTF-8 byte order
    // mark before the root.
    for (const char* text : {"<a><b></a>", "<a x=1/>", "\xEF\xBB\xBF<a/>"}) {
        SCOPED_TRACE(text);
        TempDir dir;
        writeFile(dir.file("bad.xml"), text);
        std::string message;
        try {
            // Loading the same file in this process yields the message the program has to print,
            // so the test does not repeat the parser's wording.
            XmlObject scratch;
            scratch.loadFile(dir.file("bad.xml"), false, false, -1);
        } catch (const std::runtime_error& e) {
            message = e.what();
        }
        // Finding the prefix at position 0 means the message starts with it. If the load did not
        // throw, the message is still empty and the test stops here.
        ASSERT_EQ(message.rfind("XML Parsing Error (line", 0), 0u) << message;
        const HostRun run = runHost({"xml", "bad.xml"}, dir.path());
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, message);
    }
}

TEST(XmlTool, MalformedFilterIsAUsageErrorNotACrash) {
    // The compared value lacks its quotes, once in the filter option and once in a predicate
    // inside the path. Both must give status 2, unlike the status 1 of a file that does not parse.
    const std::vector<std::string> cases[] = {
        {"--query", "entry", "--filter", "key=Error"},
        {"--value", "entry[key=Error]/value", "none"},
    };
    for (const std::vector<std::string>& options : cases) {
        SCOPED_TRACE(options[1]);
        TempDir dir;
        writeFile(dir.file("in.xml"), kDocument);
        std::vector<std::string> args = {"xml", "in.xml"};
        args.insert(args.end(), options.begin(), options.end());
        const HostRun run = runHost(args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("XML Parsing Error"), std::string::npos) << run.err;
    }
}

TEST(XmlTool, NothingLoadedExitsWithTwo) {
    struct Case {
        const char* what;
        std::string content;  // empty with `create` false: no file at all
        bool create;
        std::vector<std::string> options;
    };
    // The explicit length 5 keeps the leading zero byte, since a string built from the bare
    // literal would end there and be empty. kRecords holds records 0 to 2, which makes 3 the first
    // number past the end.
    const Case cases[] = {
        {"missing", "", false, {}},
        {"empty", "", true, {}},
        {"zero byte first", std::string("\0<a/>", 5), true, {}},
        {"record beyond the last", kRecords, true, {"--record", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        if (c.create) {
            writeFile(dir.file("in.xml"), c.content);
        }
        std::vector<std::string> args = {"xml", "in.xml"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const HostRun run = runHost(args, dir.path());
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("in.xml"), std::string::npos) << run.err;
    }
}

}  // namespace
