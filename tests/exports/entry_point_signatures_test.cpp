// The C interface a host compiles against: every entry point with exactly the parameter and
// result types that hosts declare on their side, and a one-byte boolean.

#include <cstdint>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

#include "environment/run_environment.h"
#include "frame/entry_points.h"

namespace {

// The host's own view of each export, written out without the library's aliases.
using HostCallback = char* (*)(const char*);
using HostProvider = void* (*)(void);

static_assert(std::is_same_v<decltype(&Initialize), void (*)(const char*)>);
static_assert(std::is_same_v<decltype(&InitializeTCTranslator), void (*)(const char*)>);
static_assert(std::is_same_v<decltype(&Uninitialize), void (*)(const char*)>);
static_assert(std::is_same_v<decltype(&IsInitialized), bool (*)(void)>);
static_assert(std::is_same_v<decltype(&ExecuteXMLCommand), char* (*)(const char*)>);
static_assert(std::is_same_v<decltype(&FreeLastExecuteXMLCommandResult), void (*)(void)>);
static_assert(std::is_same_v<decltype(&SetCallback), char* (*)(HostCallback)>);
static_assert(std::is_same_v<decltype(&FreeLastSetCallbackResult), void (*)(void)>);
static_assert(std::is_same_v<decltype(&SetDataRepositoryProvider), void (*)(HostProvider)>);
static_assert(std::is_same_v<decltype(&CreateTestComponentFailureLogFile), void (*)(std::string&)>);
static_assert(std::is_same_v<decltype(&MdaAlloc), void* (*)(uint64_t)>);
static_assert(std::is_same_v<decltype(&MdaFree), void (*)(void*)>);
static_assert(sizeof(bool) == 1, "IsInitialized answers one byte");

using Query = int32_t (*)(void);

TEST(EntryPointSignatures, RunEnvironmentQueriesAnswerThirtyTwoBits) {
    const Query queries[] = {&dvmIsVorpel, &dvmIsDiagsCD,    &dvmIsFactory,       &dvmIsBrisane,
                             &dvmIsOnline, &dvmIsSurveyOnly, &dvmUseHealthDriver, &dvmIsWinPE};
    for (Query query : queries) {
        EXPECT_NE(query, nullptr);
    }
    static_assert(std::is_same_v<decltype(&dvmIsWinPE), Query>);
    static_assert(std::is_same_v<decltype(&dvmUseHealthDriver), Query>);
}

}  // namespace
