/*
 * Runs debugLog with the flag off and then on, and compares its return value, standard error and
 * debugger output with what is expected. The fixture replaces the debugger output with a plain
 * function, which can reach its results only through the file-level vector, so SetUp empties that
 * vector before each test. TearDown turns the flag off and puts the former output back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/debug_log.h"

namespace {

std::vector<std::string> debuggerLines;

void collect(const char* message) {
    debuggerLines.emplace_back(message);
}

class DebugLogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        debuggerLines.clear();
        previous_ = replaceDebugOutputForTesting(&collect);
    }
    void TearDown() override {
        setDebugEnabled(false);
        replaceDebugOutputForTesting(previous_);
    }

  private:
    DebugOutputSink previous_ = nullptr;
};

TEST_F(DebugLogTest, WritesNothingWhileTheFlagIsOff) {
    setDebugEnabled(false);
    testing::internal::CaptureStderr();
    int written = debugLog("hidden %d\n", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(written, 0);
    EXPECT_TRUE(debuggerLines.empty());
    EXPECT_FALSE(isDebugEnabled());
}

TEST_F(DebugLogTest, WritesToStandardErrorAndDebuggerOutputWhenOn) {
    setDebugEnabled(true);
    EXPECT_TRUE(isDebugEnabled());
    std::string longText(5000, 'x');
    testing::internal::CaptureStderr();
    int first = debugLog("value %d of %s\n", 42, "mouse0");
    int second = debugLog("%s", longText.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "value 42 of mouse0\n" + longText);
    // 18 characters from "value" to "mouse0" and the line feed make 19.
    EXPECT_EQ(first, 19);
    EXPECT_EQ(second, 5000);
    ASSERT_EQ(debuggerLines.size(), 2u);
    EXPECT_EQ(debuggerLines[0], "value 42 of mouse0\n");  // no line end added
    EXPECT_EQ(debuggerLines[1], longText);
}

}  // namespace
