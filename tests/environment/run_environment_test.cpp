/*
 * Checks how the dvm queries combine diagconfig.xml in the working directory with the variables
 * VORPEL and KESTRIX_CD. The file is loaded by the first query that needs it and then kept, so a
 * test sets up the file and variables first, queries next, and calls resetRunEnvironmentForTesting
 * to have a changed file seen. The variables are looked at afresh by later queries. A table of
 * configurations covers the answers; the other tests cover the variables alone, the caching, and a
 * file that fails to parse.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "environment/run_environment.h"
#include "host/system.h"
#include "runtime/debug_log.h"
#include "support/temporary_directory.h"

namespace {

// Every test runs in its own empty directory, without the two variables, with the lazy
// configuration forgotten.
class RunEnvironmentTest : public ::testing::Test {
  protected:
    // Undefines the variables here too, since the shell that starts the tests may have them set.
    void SetUp() override {
        setEnvironmentVariable("VORPEL", nullptr);
        setEnvironmentVariable("KESTRIX_CD", nullptr);
        resetRunEnvironmentForTesting();
    }
    void TearDown() override {
        setEnvironmentVariable("VORPEL", nullptr);
        setEnvironmentVariable("KESTRIX_CD", nullptr);
        // The debug switch outlives a test, so it is turned off here for the one that turns it on.
        setDebugEnabled(false);
        resetRunEnvironmentForTesting();
    }
    ScopedWorkDir dir;
};

// Expected answers in the order the rows list them: {1, 0, 1, 1} is factory, not brisane, survey
// only, health driver in use.
struct Answers {
    int32_t factory, brisane, surveyOnly, healthDriver;
};

// Null and "" are different inputs: "" writes an empty file or defines a variable with an empty
// value.
struct ConfigCase {
    const char* label;
    const char* config;  // null: no file
    const char* vorpel;  // null: undefined
    const char* diagsCd;
    Answers expected;
};

// Survey only needs surveyOnly='1' and an `envior` equal to the current environment name. With
// both variables defined that name is "diagscd", yet a factory element outranks them, so
// envior='factory' matches there. The health driver is in use unless the file says '0'.
TEST_F(RunEnvironmentTest, AnswersFromConfigurationAndVariables) {
    const ConfigCase cases[] = {
        {"no file", nullptr, nullptr, nullptr, {0, 0, 0, 1}},
        {"empty file", "", nullptr, nullptr, {0, 0, 0, 1}},
        {"factory and brisane",
         "<diag><FACTORY/><brisane/></diag>",
         nullptr,
         nullptr,
         {1, 1, 0, 1}},
        {"nested factory does not count",
         "<diag><x><factory/></x></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 1}},
        {"survey only online",
         "<diag><mode surveyOnly='1' envior='online'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 1, 1}},
        {"environment name is case-sensitive",
         "<diag><mode surveyOnly='1' envior='Online'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 1}},
        {"survey only needs 1",
         "<diag><mode surveyOnly='yes' envior='online'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 1}},
        {"factory is the environment",
         "<diag><factory/><mode surveyOnly='1' envior='factory'/></diag>",
         "",
         "",
         {1, 0, 1, 1}},
        {"diagscd wins over vorpel",
         "<diag><mode surveyOnly='1' envior='diagscd'/></diag>",
         "1",
         "1",
         {0, 0, 1, 1}},
        {"vorpel alone",
         "<diag><mode surveyOnly='1' envior='vorpel'/></diag>",
         "x",
         nullptr,
         {0, 0, 1, 1}},
        {"first mode element counts",
         "<diag><mode surveyOnly='0' envior='online'/><mode surveyOnly='1'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 1}},
        {"health driver off",
         "<diag><vm healthDriver='0'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 0}},
        {"health driver other value",
         "<diag><vm healthDriver='no'/></diag>",
         nullptr,
         nullptr,
         {0, 0, 0, 1}},
    };
    for (const ConfigCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Without the reset, a row would get the configuration kept from the row before; without
        // the removal, a row with no file would read the previous row's.
        resetRunEnvironmentForTesting();
        dir.remove("diagconfig.xml");
        if (c.config != nullptr) {
            dir.write("diagconfig.xml", c.config);
        }
        // Null undefines the variable, so a value from the previous row does not carry over.
        setEnvironmentVariable("VORPEL", c.vorpel);
        setEnvironmentVariable("KESTRIX_CD", c.diagsCd);
        EXPECT_EQ(dvmIsFactory(), c.expected.factory);
        EXPECT_EQ(dvmIsBrisane(), c.expected.brisane);
        EXPECT_EQ(dvmIsSurveyOnly(), c.expected.surveyOnly);
        EXPECT_EQ(dvmUseHealthDriver(), c.expected.healthDriver);
    }
}

// There is no reset between the rows, so the answers show that the variables are not cached with
// the configuration. When both are defined, both flags are 1 but the name is "diagscd". No file is
// written, as a factory element would change the name.
TEST_F(RunEnvironmentTest, VariablesCountWhenDefinedWhateverTheirValue) {
    struct Case {
        const char* vorpel;
        const char* diagsCd;
        int32_t isVorpel, isDiagsCd, isOnline;
        const char* name;
    };
    const Case cases[] = {
        {nullptr, nullptr, 0, 0, 1, "online"},
        {"", nullptr, 1, 0, 0, "vorpel"},
        {nullptr, "0", 0, 1, 0, "diagscd"},
        {"1", "1", 1, 1, 0, "diagscd"},
    };
    for (const Case& c : cases) {
        setEnvironmentVariable("VORPEL", c.vorpel);
        setEnvironmentVariable("KESTRIX_CD", c.diagsCd);
        EXPECT_EQ(dvmIsVorpel(), c.isVorpel);
        EXPECT_EQ(dvmIsDiagsCD(), c.isDiagsCd);
        EXPECT_EQ(dvmIsOnline(), c.isOnline);
        EXPECT_EQ(currentEnvironmentName(), c.name);
    }
}

// A missing file is kept as an empty configuration, so the file written afterwards is not noticed
// until the reset. Once loaded, the answer also survives the file's removal.
TEST_F(RunEnvironmentTest, ConfigurationIsReadOnce) {
    EXPECT_EQ(dvmIsFactory(), 0);  // no file: loaded as empty
    dir.write("diagconfig.xml", "<diag><factory/></diag>");
    EXPECT_EQ(dvmIsFactory(), 0);
    resetRunEnvironmentForTesting();
    EXPECT_EQ(dvmIsFactory(), 1);
    dir.remove("diagconfig.xml");
    EXPECT_EQ(dvmIsFactory(), 1);
}

// The unquoted attribute value is the error, placed after the brisane element so that part of the
// file has been taken in by then. Unlike a missing file, a failed read is not kept.
TEST_F(RunEnvironmentTest, MalformedFileIsLoggedAndReadAgainByTheNextQuery) {
    // The parser's message reaches stderr only through the debug log, so it has to be on before
    // the first query.
    setDebugEnabled(true);
    dir.write("diagconfig.xml", "<diag><brisane/><mode surveyOnly=1/></diag>");
    testing::internal::CaptureStderr();
    EXPECT_EQ(dvmIsFactory(), 0);
    EXPECT_EQ(dvmIsFactory(), 0);
    std::string log = testing::internal::GetCapturedStderr();
    // Both queries tried the file, and each logged the parser's message.
    size_t first = log.find("XML Parsing Error");
    // Must stop here on a miss: npos + 1 wraps to 0, and the second search would start over from
    // the beginning.
    ASSERT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("XML Parsing Error", first + 1), std::string::npos) << log;
    // The answer comes from what the failed read had taken in before the error.
    testing::internal::CaptureStderr();
    // brisane stood before the error and counts; nothing was read about the health driver, so its
    // default of 1 holds.
    EXPECT_EQ(dvmIsBrisane(), 1);
    EXPECT_EQ(dvmUseHealthDriver(), 1);
    // Ends the capture and drops its text, which only kept the repeated messages out of the test
    // output.
    testing::internal::GetCapturedStderr();

    // No reset here: the corrected file is picked up just because the failed reads left the
    // configuration unloaded.
    dir.write("diagconfig.xml", "<diag><factory/></diag>");
    EXPECT_EQ(dvmIsFactory(), 1);
}

// Asked twice so that a first call that changed the answer for later ones would show.
TEST_F(RunEnvironmentTest, WinPeIsNeverReportedOnLinuxAndStaysFixed) {
    EXPECT_EQ(dvmIsWinPE(), 0);
    EXPECT_EQ(dvmIsWinPE(), 0);
}

}  // namespace
