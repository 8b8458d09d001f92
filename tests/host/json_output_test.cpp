// mousediag's JSON read back with a JSON parser: every character that JSON escapes must come
// back as it was, not as the character its escape would stand for.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/reply_format.h"
#include "run_host.h"
#include "xml/xml_object.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// The device names of runTest commands as the command writes them, and as the reply's JSON
// must give them back: the failed reply repeats the name as an attribute and as the error's
// text.
TEST(JsonOutput, RepliesReadBackWithTheirCharactersAsSent) {
    struct Case {
        const char* written;
        std::string name;
    };
    const std::vector<Case> cases = {
        {"a\\b", "a\\b"},
        {"\\\\u0041\\", "\\\\u0041\\"},
        {"say &quot;hi&quot;", "say \"hi\""},
        {"&#10;&#13;&#09;", "\n\r\t"},
        {"/\x7f\xc3\xa4", "/\x7f\xc3\xa4"},
    };
    std::vector<std::string> args = {"--format", "json"};
    for (const Case& c : cases) {
        args.push_back("send");
        args.push_back(std::string("<runTest device=\"") + c.written + "\" test=\"pointerTest\"/>");
    }
    TempDir dir;
    const HostRun run = runHost(args, dir.path(), {{"KESTRIX_CD", ""}, {"VORPEL", ""}});
    const std::vector<std::string> lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), cases.size()) << run.out;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        nlohmann::json reply;
        ASSERT_NO_THROW(reply = nlohmann::json::parse(lines[i]));
        EXPECT_EQ(reply["attributes"]["device"], cases[i].name);
        EXPECT_EQ(reply["children"][0]["text"], cases[i].name);
    }
}

// No reply carries the other control characters (the component replaces them), but the
// writer must escape them all the same.
TEST(JsonOutput, EveryClassOfEscapedCharacterReadsBackAsWritten) {
    std::string controls;
    for (char c = 1; c < 0x20; ++c) {
        controls += c;
    }
    const std::pair<const char*, std::string> cases[] = {
        {"quotation mark", "say \"hi\""},
        {"reverse solidus", "a\\b \\u0041 \\"},
        {"short escapes", "\b\f\n\r\t"},
        {"every control character", controls},
        {"solidus, delete and UTF-8 pass", "/\x7f\xc3\xa4"},
    };
    for (const auto& [label, text] : cases) {
        const std::string written = jsonString(text);
        SCOPED_TRACE(std::string(label) + ": " + written);
        nlohmann::json read;
        ASSERT_NO_THROW(read = nlohmann::json::parse(written));
        EXPECT_EQ(read, text);
    }
}

// Bytes that are not UTF-8 cannot be JSON text: each becomes U+FFFD, and the line stays JSON.
TEST(JsonOutput, BytesThatAreNotUtf8BecomeReplacementCharacters) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\xff", "a\xef\xbf\xbd"},
        {"\xc3(\xc3\xa4", "\xef\xbf\xbd(\xc3\xa4"},
    };
    for (const auto& [text, read] : cases) {
        SCOPED_TRACE(read);
        nlohmann::json value;
        ASSERT_NO_THROW(value = nlohmann::json::parse(jsonString(text)));
        EXPECT_EQ(value, read);
    }
}

const std::vector<std::pair<std::string, std::string>> kOneMouse = {
    {"KESTRIX_CD", "1"},
    {"VORPEL", ""},
    {"DURIZER_WMI_ANSWER", std::string(DURIZER_FIXTURES_DIR) + "/wmi-ps2/answer.xml"},
    {"DURIZER_SYSFS_ROOT", std::string(DURIZER_FIXTURES_DIR) + "/sysfs-ps2"}};

// list --format json gives what id replies, field by field, on one line of JSON.
TEST(JsonOutput, ListGivesTheDevicesOfId) {
    TempDir dir;
    const HostRun id = runHost({"id"}, dir.path(), kOneMouse);
    const HostRun list = runHost({"list", "--format", "json"}, dir.path(), kOneMouse);
    ASSERT_EQ(list.status, 0) << list.err;
    ASSERT_EQ(linesOf(list.out).size(), 1u) << list.out;
    const nlohmann::json listed = nlohmann::json::parse(list.out);
    const XmlObject reply = XmlObject::fromText(id.out);
    const std::vector<const XmlObject*> devices = reply.childrenNamed("device");
    ASSERT_FALSE(devices.empty()) << id.out;
    ASSERT_EQ(listed["devices"].size(), devices.size()) << list.out;
    for (size_t i = 0; i < devices.size(); ++i) {
        const XmlObject& device = *devices[i];
        const nlohmann::json& entry = listed["devices"][i];
        SCOPED_TRACE(device.getAttribute("name"));
        for (const char* field : {"name", "caption", "description"}) {
            EXPECT_EQ(entry[field], device.getAttribute(field)) << field;
        }
        const std::vector<const XmlObject*> properties = device.childrenNamed("property");
        ASSERT_EQ(entry["properties"].size(), properties.size());
        for (size_t p = 0; p < properties.size(); ++p) {
            for (const char* field : {"name", "caption", "value"}) {
                EXPECT_EQ(entry["properties"][p][field], properties[p]->getAttribute(field));
            }
        }
        const std::vector<const XmlObject*> tests = device.childrenNamed("test");
        ASSERT_EQ(entry["tests"].size(), tests.size());
        for (size_t t = 0; t < tests.size(); ++t) {
            EXPECT_EQ(entry["tests"][t]["name"], tests[t]->getAttribute("name"));
            EXPECT_EQ(entry["tests"][t]["caption"], tests[t]->getAttribute("caption"));
        }
        EXPECT_EQ(entry["interfaces"], nlohmann::json::array());
        EXPECT_EQ(entry["errors"], nlohmann::json::array());
    }
}

// Standard output stays JSON when there is nothing to list; the sentence goes to the reader.
TEST(JsonOutput, ListWithoutDevicesIsAnEmptyList) {
    TempDir dir;
    const HostRun run = runHost({"--format=json", "list"}, dir.path(),
                                {{"DURIZER_WMI_ANSWER", ""}, {"DURIZER_SYSFS_ROOT", dir.path()}});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "{\"devices\":[]}\n");
    EXPECT_NE(run.err.find("No pointing devices found "), std::string::npos) << run.err;
}

}  // namespace
