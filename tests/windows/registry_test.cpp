#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "environment/run_environment.h"
#include "platform/registry.h"

namespace {

const char* const kWinPeKey = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\WinPe";

// The WinPE key exists only while windows_winpe_key runs this program (it adds the key with
// `reg add` first and says so in DURIZER_WINPE_KEY); every other run sees the prefix without it.
bool winPeKeyExpected() {
    const char* present = std::getenv("DURIZER_WINPE_KEY");
    return present != nullptr && std::string(present) == "present";
}

TEST(Registry, WinPeKeyAnswerFollowsTheRegistry) {
    const bool expected = winPeKeyExpected();
    EXPECT_EQ(registryKeyExists(RegistryRoot::localMachine, kWinPeKey), expected);
    // The exported query asks once per process and keeps the answer.
    EXPECT_EQ(dvmIsWinPE(), expected ? 1 : 0);
    EXPECT_EQ(dvmIsWinPE(), expected ? 1 : 0);
}

TEST(Registry, KeysOfBothRoots) {
    EXPECT_TRUE(registryKeyExists(RegistryRoot::localMachine, "SOFTWARE\\Microsoft"));
    EXPECT_TRUE(registryKeyExists(RegistryRoot::currentUser, "Software"));
    EXPECT_FALSE(registryKeyExists(RegistryRoot::localMachine, "SOFTWARE\\DurizerNoSuchKey"));
    EXPECT_FALSE(registryKeyExists(RegistryRoot::currentUser, "Software\\DurizerNoSuchKey"));
}

}  // namespace
