// What mousediag writes besides the XML replies: the device table, JSON, the versions, and
// the documentation that has to say the same as --help.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"

namespace {

using Environment = std::vector<std::pair<std::string, std::string>>;

// DISPLAY is left as inherited, since the commands tested in this file do not run the pointer
// test.
Environment onTree(const std::string& sysfsRoot) {
    return {{"KESTRIX_CD", ""}, {"VORPEL", ""}, {"DURIZER_SYSFS_ROOT", sysfsRoot}};
}

const std::string kFixtures = DURIZER_FIXTURES_DIR;

TEST(ListCommand, PrintsAnAlignedBlockPerDevice) {
    TempDir dir;
    // diagscd is needed for the test rows: online, discovered devices carry no test and the
    // expected blocks would be shorter.
    HostRun run = runHost({"--environment", "diagscd", "list"}, dir.path(),
                          onTree(kFixtures + "/sysfs-laptop"));
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string test = "        test           pointerTest (Mouse Pointer Test)\n";
    // The whole output is compared, so spacing counts. Values start 15 characters after the start
    // of their label, which is "device driver" (13) and two spaces; the shorter "test" is padded
    // with 11 spaces to the same column.
    EXPECT_EQ(run.out,
              "mouse0  SynPS/2 Synaptics TouchPad (PS/2 Mouse)\n"
              "        IRQ Number     12\n"
              "        Type           SynPS/2 Synaptics TouchPad\n"
              "        device driver  mouse\n"
              "        Sample Rate    80\n"
              "        Resolution     200\n" +
                  test +
                  "mouse1  TPPS/2 IBM TrackPoint (PS/2 Mouse)\n"
                  "        IRQ Number     12\n"
                  "        Type           TPPS/2 IBM TrackPoint\n"
                  "        device driver  mouse\n"
                  "        Sample Rate    100\n"
                  "        Resolution     200\n" +
                  test);

    // The temporary directory has no class/input. Finding no devices is a plain answer here, not a
    // failure, so the status is 0.
    run = runHost({"list"}, dir.path(), onTree(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, "No pointing devices found in " + dir.path() + "/class/input.\n");
}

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

// Where mousediag looks for the library by default.
std::string libraryBesideTheHost() {
    const std::string host = DURIZER_HOST_PATH;
    // The + 1 keeps the slash: /build/mousediag gives /build/libdurizer.so. For a path without a
    // slash, npos + 1 wraps to 0 and the bare library name is left.
    return host.substr(0, host.rfind('/') + 1) + "libdurizer.so";
}

TEST(VersionOption, NamesTheProgramAndTheLoadedLibrary) {
    TempDir dir;
    HostRun run = runHost({"--version"}, dir.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::string("mousediag 9.3.0.4614A (x86_64)\nlibdurizer.so 9.3.0.4614A "
                                   "(x86_64) (") +
                           libraryBesideTheHost() + ")\n");
    // The program's own version does not depend on the library, so its line is printed even when
    // the load fails; only the library's line is missing and the status becomes 1.
    run = runHost({"--lib", dir.file("none.so"), "--version"}, dir.path());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "mousediag 9.3.0.4614A (x86_64)\n");
    EXPECT_NE(run.err.find("--lib PATH"), std::string::npos) << run.err;
}

// Every option and command word of the usage text, the way --help writes them.
std::vector<std::string> wordsOfHelp(const std::string& help) {
    // Command words cannot be told from the prose of the help by their form, so they are listed by
    // hand, and a new command has to be added here to be checked.
    std::vector<std::string> words = {"catalog", "list", "run",  "cancel", "diagnose",
                                      "version", "env",  "send", "state",  "xml"};
    // Options are found by the two spaces before their dashes. at + 2 is the first dash and the
    // word ends at the next space or line break, so "  --lang LANG" gives "--lang". An option with
    // just one space before it is not picked up.
    for (size_t at = help.find("  --"); at != std::string::npos; at = help.find("  --", at + 1)) {
        const size_t start = at + 2;
        words.push_back(help.substr(start, help.find_first_of(" \n", start) - start));
    }
    return words;
}

TEST(Documentation, SaysWhatHelpSays) {
    TempDir dir;
    const HostRun run = runHost({"--help"}, dir.path());
    ASSERT_EQ(run.status, 0);
    const std::string readme = readFile(std::string(DURIZER_SOURCE_DIR) + "/README.md");
    // README has to hold the help text byte for byte inside a text fence, so a change of the usage
    // text needs the same change there.
    EXPECT_NE(readme.find("```text\n" + run.out + "```\n"), std::string::npos)
        << "README's mousediag section does not hold the --help text";

    std::string manual = readFile(std::string(DURIZER_SOURCE_DIR) + "/docs/mousediag.1");
    // Manual page source writes a literal dash as \-, so "--lang" stands there as \-\-lang. Each
    // pair is shortened to a plain dash, and the search goes on from the same position because the
    // text behind it has moved up by one.
    for (size_t at = manual.find("\\-"); at != std::string::npos; at = manual.find("\\-", at)) {
        manual.replace(at, 2, "-");
    }
    const std::string completion =
        readFile(std::string(DURIZER_SOURCE_DIR) + "/scripts/completion/mousediag");
    // Only the presence of each word is checked, not what the manual or the completion script says
    // about it.
    for (const std::string& word : wordsOfHelp(run.out)) {
        SCOPED_TRACE(word);
        EXPECT_NE(manual.find(word), std::string::npos);
        EXPECT_NE(completion.find(word), std::string::npos);
    }
}

}  // namespace
