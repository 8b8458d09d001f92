#include <gtest/gtest.h>

#include "platform/debug_output.h"
#include "runtime/debug_log.h"

namespace {

// What reaches OutputDebugStringA is checked by windows_debugger_output, which runs this test
// with Wine's debugstr channel on and looks for both lines in the program's output.
TEST(DebugOutput, ReachesTheDebugger) {
    writeDebugOutput("durizer direct debugger line\n");
    setDebugEnabled(true);
    EXPECT_GT(debugLog("durizer debugLog line %d\n", 42), 0);
    setDebugEnabled(false);
    EXPECT_EQ(debugLog("durizer line while the flag is off\n"), 0);
}

}  // namespace
