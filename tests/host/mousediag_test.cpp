// mousediag as a person runs it: the session commands, its exit statuses and its options.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"
#include "support/stream_bytes.h"

namespace {

// The run-environment variables as the tests need them: none unless a case sets them.

size_t countOf(const std::string& text, const std::string& part) {
    // The search resumes one character after each match, so overlapping matches count too: "aa"
    // occurs twice in "aaa". The part must not be empty, or every position would count.
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(Mousediag, VersionPrintsTheReply) {
    TempDir dir;
    const HostRun run = runHost({"version"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 0) << run.err;
    // The reply is compared whole, with its line end, so nothing else may reach standard output.
    // Progress and events belong on the error output.
    EXPECT_EQ(run.out, "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>\n");
}

TEST(Mousediag, CatalogShowsItsEventAndTheTemplateDevice) {
    TempDir dir;
    const HostRun run = runHost({"catalog"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 0) << run.err;
    // rfind with position 0 can match only at the very start, which makes this a prefix test.
    EXPECT_EQ(run.out.rfind("<catResult", 0), 0u) << run.out;
    EXPECT_NE(run.err.find("[event] Building Catalog\n"), std::string::npos) << run.err;
}

TEST(Mousediag, EnvPrintsTheEightAnswersForEachEnvironment) {
    struct Case {
        const char* environment;
        const char* expected;
    };
    // Scripts may read these lines, so names, order and the single blank are all fixed. One of
    // dvmIsVorpel, dvmIsDiagsCD and dvmIsOnline is 1 in each case, and dvmUseHealthDriver stays 1
    // throughout.
    const Case cases[] = {
        {"online",
         "dvmIsVorpel 0\ndvmIsDiagsCD 0\ndvmIsFactory 0\ndvmIsBrisane 0\ndvmIsOnline 1\n"
         "dvmIsSurveyOnly 0\ndvmUseHealthDriver 1\ndvmIsWinPE 0\n"},
        {"diagscd",
         "dvmIsVorpel 0\ndvmIsDiagsCD 1\ndvmIsFactory 0\ndvmIsBrisane 0\ndvmIsOnline 0\n"
         "dvmIsSurveyOnly 0\ndvmUseHealthDriver 1\ndvmIsWinPE 0\n"},
        {"vorpel",
         "dvmIsVorpel 1\ndvmIsDiagsCD 0\ndvmIsFactory 0\ndvmIsBrisane 0\ndvmIsOnline 0\n"
         "dvmIsSurveyOnly 0\ndvmUseHealthDriver 1\ndvmIsWinPE 0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        TempDir dir;
        // The variables of kOnline stay the same in all cases, so the differences come from
        // --environment alone, which has to win over them.
        const HostRun run = runHost({"--environment", c.environment, "env"}, dir.path(), kOnline);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, c.expected);
    }
}

TEST(Mousediag, ErrorReplyMakesTheExitStatusOne) {
    TempDir dir;
    // The bad command stands between two good ones to show that the session goes on after an error
    // reply, and that the later success does not reset the status to 0.
    const HostRun run = runHost({"version", "send", "<bogus/>", "version"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 1);
    const size_t error = run.out.find("<error caption=\"Invalid Command\"");
    // This has to stop the test: with error at npos, the check that the first version comes before
    // it would pass for no reason.
    ASSERT_NE(error, std::string::npos) << run.out;
    EXPECT_EQ(countOf(run.out, "<diagVersion>"), 2u);
    EXPECT_LT(run.out.find("<diagVersion>"), error);
    EXPECT_GT(run.out.rfind("<diagVersion>"), error);
    EXPECT_NE(run.err.find("[event] Error: 000000 - ;bogus\n"), std::string::npos) << run.err;
}

TEST(Mousediag, UsageErrorsExitWithTwo) {
    // Status 2 is for command lines that cannot be understood, 1 for those that fail when carried
    // out. So --retries abc, -1 and 3a belong here, while --retries 6 is a readable number out of
    // range and gives 1. Other cases lack a value, give one to a switch (--debug=1), or combine
    // xml or state with another command. After "--", --debug counts as a command word.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"run"},
        {"cancel", "mouse0"},
        {"send"},
        {"--environment", "space", "env"},
        {"--answer", "yes", "env"},
        {"--bogus", "env"},
        {"--lib"},
        {"version", "xml", "file.xml"},
        {"xml"},
        {"xml", "a.xml", "b.xml"},
        {"xml", "a.xml", "--record", "x"},
        {"xml", "a.xml", "--filter", "x"},
        {"run", "mouse0", "--retries", "abc"},
        {"run", "mouse0", "--retries", "-1"},
        {"run", "mouse0", "--retries", "3a"},
        {"run", "mouse0", "--clicks", "x"},
        {"run", "mouse0", "--hold", "-1"},
        {"run", "mouse0", "--buttons"},
        {"run", "mouse0", "--wheel", "5 "},
        {"--format", "yaml", "id"},
        {"state"},
        {"version", "state", "state.bin"},
        {"state", "state.bin", "version"},
        {"--format=yaml", "id"},
        {"--debug=1", "env"},
        {"-x", "env"},
        {"--", "version", "--debug"},
        {"version", "--test", "x"},
        {"xml", "a.xml", "--value", "/a"},
    };
    for (const auto& args : cases) {
        // The first case has no arguments, so args[0] may be read only after the check for empty.
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
        TempDir dir;
        const HostRun run = runHost(args, dir.path(), kOnline);
        EXPECT_EQ(run.status, 2);
        // The whole line is checked before anything runs: "version state state.bin" must not print
        // the version first.
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find("Try mousediag --help."), std::string::npos) << run.err;
    }
}

TEST(Mousediag, HelpExplainsCommandsOptionsAndEnvironment) {
    TempDir dir;
    const HostRun run = runHost({"--help"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 0);
    // Only key words are looked for, so the help can be reworded freely as long as these terms
    // stay.
    for (const char* part :
         {"catalog",         "run DEVICE",     "--check-usb",      "cancel DEVICE TEST",
          "diagnose DEVICE", "send XML",       "xml FILE",         "--lib",
          "--lang",          "--state",        "--debug",          "--answer",
          "--environment",   "diagscd",        "vorpel",           "Test not found",
          "Exit status",     "--clicks N",     "--hold S",         "--buttons M",
          "--wheel N",       "bounces",        "--corners",        "--still S",
          "--report-rate",   "--check-source", "--event-log FILE", "dead axis",
          "drift",           "dropouts"}) {
        EXPECT_NE(run.out.find(part), std::string::npos) << part;
    }
}

TEST(Mousediag, LibraryThatCannotBeLoadedIsReported) {
    TempDir dir;
    // The command line itself is well formed, so a missing library gives 1 and not the 2 of a
    // usage error.
    const HostRun run = runHost({"--lib", dir.file("missing.so"), "version"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("cannot use"), std::string::npos) << run.err;
}

TEST(Mousediag, StateFileKeepsTheComponentBetweenRuns) {
    TempDir dir;
    // The relative name works because the session runs in dir, where the file is then read back.
    HostRun run = runHost({"--state", "state.bin", "version"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string saved = readFile(dir.file("state.bin"));
    // A component without devices named "durizer.so".
    EXPECT_EQ(saved.size(), 43u + 10u);
    // The name is the last field, after 43 bytes for a component without devices. If the saved
    // layout grows, 43 has to change in the size check and in the one below.
    EXPECT_EQ(saved.substr(saved.size() - 10), "durizer.so");
    // The second run loads the saved component, and --component replaces its name. Everything from
    // byte 43 on must then be "x.so", so no rest of the longer old name may remain.
    run = runHost({"--state", "state.bin", "--component", "x.so", "version"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir.file("state.bin")).substr(43), "x.so");
}

TEST(Mousediag, LanguageLoadsTheDictionariesOfTheCurrentDirectory) {
    TempDir dir;
    // The two keys cover both outputs: "Invalid Command" is the caption in the reply, and "Error"
    // begins the event line on the error output.
    writeFile(dir.file("sdl.de.xml"),
              "<d><e><key>Invalid Command</key><value>Unbekannter Befehl</value></e>"
              "<e><key>Error</key><value>Fehler</value></e></d>");
    const HostRun run = runHost({"--lang", "de", "send", "<bogus/>"}, dir.path(), kOnline);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("caption=\"Unbekannter Befehl\""), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("[event] Fehler: "), std::string::npos) << run.err;
}

TEST(Mousediag, DebugTurnsTheLibraryLogOn) {
    TempDir dir;
    // A state file of the component that ends early: the library sets it aside and says so.
    const std::string damaged = Bytes().u8(3).u32(0).text("MouseTestComponent").u32(0).data;
    writeFile(dir.file("state.bin"), damaged);
    const HostRun quiet = runHost({"--state", "state.bin", "version"}, dir.path(), kOnline);
    EXPECT_EQ(quiet.err.find("state.bin"), std::string::npos) << quiet.err;
    // The first run has already handled the damaged file, so it is written again to give both runs
    // the same start. Only --debug differs between them.
    writeFile(dir.file("state.bin"), damaged);
    const HostRun loud =
        runHost({"--debug", "--state", "state.bin", "version"}, dir.path(), kOnline);
    // Damaged state does not fail the session; the command still succeeds.
    EXPECT_EQ(loud.status, 0);
    EXPECT_NE(loud.err.find("state.bin"), std::string::npos) << loud.err;
}

}  // namespace
