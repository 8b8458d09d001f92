// mousediag's JSON read back with a JSON parser: every character that JSON escapes must come
// back as it was, not as the character its escape would stand for.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/reply_format.h"
#include "run_host.h"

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

}  // namespace
