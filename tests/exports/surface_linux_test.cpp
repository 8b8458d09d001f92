// What the Linux library exports: exactly the C interface, read from its dynamic symbol table
// with nm (the Windows build checks the DLL's export table, tests/windows/dll_surface.cmake).

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace {

TEST(Exports, DynamicSymbolTableHoldsExactlyTheCInterface) {
    // Names the library merely imports are undefined in its dynamic table; --defined-only drops
    // them, so that C runtime functions it calls do not count as exports.
    const std::string command =
        std::string("nm -D --defined-only ") + DURIZER_LIBRARY_PATH + " 2>/dev/null";
    std::FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // A set makes the comparison independent of nm's order and of a name listed more than once.
    std::set<std::string> names;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream fields(line);
        std::string address, type, name;
        fields >> address >> type >> name;
        // A line with fewer than three fields leaves `name` empty and is skipped.
        if (!name.empty()) {
            // A versioned symbol is cut at its first '@', so "MdaFree@@V1" would count as
            // "MdaFree". Without an '@', find gives npos and substr keeps the whole name.
            names.insert(name.substr(0, name.find('@')));
        }
    }
    // The exit status is checked before the names, so an nm that is absent or cannot read the
    // library fails here and not as a puzzling difference between the sets.
    ASSERT_EQ(pclose(pipe), 0);
    const std::set<std::string> expected = {"Initialize",
                                            "InitializeTCTranslator",
                                            "Uninitialize",
                                            "IsInitialized",
                                            "ExecuteXMLCommand",
                                            "FreeLastExecuteXMLCommandResult",
                                            "SetCallback",
                                            "FreeLastSetCallbackResult",
                                            "SetDataRepositoryProvider",
                                            "CreateTestComponentFailureLogFile",
                                            "MdaAlloc",
                                            "MdaFree",
                                            "dvmIsVorpel",
                                            "dvmIsDiagsCD",
                                            "dvmIsFactory",
                                            "dvmIsBrisane",
                                            "dvmIsOnline",
                                            "dvmIsSurveyOnly",
                                            "dvmUseHealthDriver",
                                            "dvmIsWinPE"};
    // Equality works both ways: an export that is lost and an internal symbol that becomes visible
    // both fail, so a deliberate change of the interface has to change this list too.
    EXPECT_EQ(names, expected);
}

}  // namespace
