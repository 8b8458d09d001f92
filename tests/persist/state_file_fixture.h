#pragma once

// A state file in a fresh directory of its own, for the tests of the state file: the portable
// ones and those of state_file_linux_test.cpp.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "persist/state_file.h"
#include "test_classes.h"

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

inline void putFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

inline std::vector<std::string> entriesOf(const std::filesystem::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class StateFile : public ::testing::Test {
  protected:
    void SetUp() override {
        registerTestClasses();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        directory = std::filesystem::temp_directory_path() /
                    ("durizer-persist-" + std::string(info->name()) + "-" +
                     std::to_string(std::random_device{}()));
        std::filesystem::create_directories(directory);
        path = (directory / "state.bin").string();
    }
    void TearDown() override {
        std::error_code error;
        std::filesystem::permissions(directory, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(directory, error);
    }

    std::string validFile() {
        StandInComponent component;
        component.name = "mouse";
        for (const char* name : {"mouse0", "mouse1"}) {
            Item* item = new Item(name);
            component.items.insert(item);
        }
        EXPECT_TRUE(writeStateFile(path, &component));
        return fileBytes(path);
    }

    std::filesystem::path directory;
    std::string path;
};
