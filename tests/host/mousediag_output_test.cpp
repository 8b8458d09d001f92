// What mousediag writes besides the XML replies: the device table, JSON, the versions, and
// the documentation that has to say the same as --help.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

TEST(FormatOption, JsonMapsElementsAttributesAndText) {
    TempDir dir;
    // One session runs three commands and prints one JSON object per line. The malformed XML in
    // the middle makes the status 1, yet env still gives its answer after it.
    const HostRun run = runHost({"--format", "json", "version", "send", "<x a=\"1", "env"},
                                dir.path(), onTree(dir.path()));
    EXPECT_EQ(run.status, 1);
    // The time differs on every run, so the attribute is cut out before comparing. "time": is 7
    // characters long and the opening quote follows it, so the value starts at time + 8. The cut
    // runs through the closing quote and comma, which needs another attribute to follow time.
    const size_t time = run.out.find("\"time\":");
    ASSERT_NE(time, std::string::npos) << run.out;
    const size_t timeEnd = run.out.find("\",", time + 8);
    std::string out = run.out;
    out.replace(time, timeEnd + 2 - time, "");
    // Replies that are XML become element, attributes and text, with an empty attributes object
    // kept. env has no XML reply and becomes one flat object with numbers as values.
    EXPECT_EQ(out,
              "{\"element\":\"diagVersion\",\"attributes\":{},\"text\":\"9.3.0.4614A (x86_64)\"}\n"
              "{\"element\":\"error\",\"attributes\":{\"caption\":\"Invalid Command\","
              "\"errorCode\":\"000000\"},\"text\":\"XML Parsing Error (line 1, position 7) "
              "Missing end tag: x<x/>\\n\"}\n"
              "{\"dvmIsVorpel\":0,\"dvmIsDiagsCD\":0,\"dvmIsFactory\":0,\"dvmIsBrisane\":0,"
              "\"dvmIsOnline\":1,\"dvmIsSurveyOnly\":0,\"dvmUseHealthDriver\":1,\"dvmIsWinPE\":0}"
              "\n");
}

// Every option and command word of the usage text, the way --help writes them.
std::vector<std::string> wordsOfHelp(const std::string& help) {
    std::vector<std::string> words = {"catalog", "list", "run",  "cancel", "diagnose",
                                      "version", "env",  "send", "state",  "xml"};
    for (size_t at = help.find("  --"); at != std::string::npos; at = help.find("  --", at + 1)) {
        const size_t start = at + 2;
        words.push_back(help.substr(start, help.find_first_of(" \n", start) - start));
    }
    // A short name and the long one beside it: "  -h, --help".
    for (size_t at = help.find("\n  -"); at != std::string::npos; at = help.find("\n  -", at + 1)) {
        if (help[at + 4] == '-') {
            continue;
        }
        words.push_back(help.substr(at + 3, 2));
        const size_t longName = at + 7;
        if (help.compare(at + 5, 2, ", ") == 0) {
            words.push_back(help.substr(longName, help.find_first_of(" \n", longName) - longName));
        }
    }
    return words;
}

#if defined(_WIN32)
// The text of `help` from the line that starts with `first` up to the line that starts with
// `next` (or the end of its paragraph when `next` is empty).
std::string helpPart(const std::string& help, const std::string& first, const std::string& next) {
    const size_t start = help.find("\n" + first);
    const size_t end = help.find(next.empty() ? "\n\n" : "\n" + next, start + 1);
    return start == std::string::npos ? "(none)" : help.substr(start + 1, end - start);
}
#endif

TEST(Documentation, SaysWhatHelpSays) {
    TempDir dir;
    const HostRun run = runHost({"--help"}, dir.path());
    ASSERT_EQ(run.status, 0);
    const std::string readme = readFile(std::string(DURIZER_SOURCE_DIR) + "/README.md");
#if defined(_WIN32)
    // The README shows the Linux help whole, and in its Windows section the parts that differ.
    const std::string windowsSection = readme.substr(readme.find("\n## The Windows build"));
    for (const std::string& part :
         {helpPart(run.out, "  --lib", "  --lang"), helpPart(run.out, "Discovery", "")}) {
        EXPECT_NE(windowsSection.find(part), std::string::npos)
            << "README's Windows section does not show\n"
            << part;
    }
#else
    EXPECT_NE(readme.find("```text\n" + run.out + "```\n"), std::string::npos)
        << "README's mousediag section does not hold the --help text";
#endif

    std::string manual = readFile(std::string(DURIZER_SOURCE_DIR) + "/docs/mousediag.1");
    for (size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at)) {
        manual.replace(at, 2, "-");
    }
    const std::string completion =
        readFile(std::string(DURIZER_SOURCE_DIR) + "/scripts/completion/mousediag");
    for (const std::string& word : wordsOfHelp(run.out)) {
        SCOPED_TRACE(word);
        EXPECT_NE(manual.find(word), std::string::npos);
        EXPECT_NE(completion.find(word), std::string::npos);
    }
}

// The README keeps the two commands of its quick start; NEWS.md begins with this version.
TEST(Documentation, QuickStartAndNewsOfThisVersion) {
    const std::string readme = readFile(std::string(DURIZER_SOURCE_DIR) + "/README.md");
    const size_t quickStart = readme.find("\n## Quick start");
    ASSERT_NE(quickStart, std::string::npos);
    const std::string section =
        readme.substr(quickStart, readme.find("\n## ", quickStart + 1) - quickStart);
    for (const char* command : {"\n./scripts/demo ", "\n./scripts/test "}) {
        EXPECT_NE(section.find(command), std::string::npos) << command;
    }
    const std::string news = readFile(std::string(DURIZER_SOURCE_DIR) + "/NEWS.md");
    const size_t newest = news.find("\n## ");
    ASSERT_NE(newest, std::string::npos);
    EXPECT_EQ(news.substr(newest + 4, news.find('\n', newest + 1) - newest - 4),
              DURIZER_PROJECT_VERSION);
}

// A text as one line: troff's font changes and escaped dashes removed, blanks and line ends
// as single blanks.
std::string plainWords(std::string text) {
    for (const char* font : {"\\fB", "\\fR", "\\fI"}) {
        for (size_t at = text.find(font); at != std::string::npos; at = text.find(font, at)) {
            text.erase(at, 3);
        }
    }
    std::string words;
    for (size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\\-") == 0) {
            continue;
        }
        const bool blank = text[at] == ' ' || text[at] == '\n';
        if (!blank) {
            words += text[at];
        } else if (!words.empty() && words.back() != ' ') {
            words += ' ';
        }
    }
    return words.substr(0, words.find_last_not_of(' ') + 1);
}

TEST(Documentation, ManualGivesTheExitStatusOfHelp) {
    TempDir dir;
    const HostRun run = runHost({"--help"}, dir.path());
    ASSERT_EQ(run.status, 0);
    const std::string manual = readFile(std::string(DURIZER_SOURCE_DIR) + "/docs/mousediag.1");
    const size_t section = manual.find(".SH EXIT STATUS\n");
    ASSERT_NE(section, std::string::npos);
    const size_t start = section + std::string(".SH EXIT STATUS\n").size();
    const std::string exitStatus = run.out.substr(run.out.find("Exit status: ") + 13);
    EXPECT_EQ(plainWords(manual.substr(start, manual.find("\n.SH", start) - start)),
              plainWords(exitStatus));
}

}  // namespace
