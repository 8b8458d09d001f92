#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "persist/state_file.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "state_file_fixture.h"
#include "support/child_process.h"
#include "test_classes.h"

using namespace wire;
namespace fs = std::filesystem;

namespace {

TEST_F(StateFile, EmptyComponentIsWrittenAs43Bytes) {
    StandInComponent component;
    ASSERT_TRUE(writeStateFile(path, component));
    EXPECT_EQ(fileBytes(path),
              u8(3) + u32(0) + text("MouseTestComponent") + u32(0) + u64(0) + u32(0));
    EXPECT_FALSE(fs::exists(path + ".tmp"));
}

TEST_F(StateFile, WrittenStateIsRestored) {
    validFile();
    StateFileResult result = readStateFile(path, "MouseTestComponent");
    ASSERT_EQ(result.status, StateFileStatus::loaded) << result.reason;
    auto* component = dynamic_cast<StandInComponent*>(result.root.get());
    ASSERT_NE(component, nullptr);
    EXPECT_EQ(component->name, "mouse");
    ASSERT_EQ(component->items.size(), 2U);
    EXPECT_EQ((*component->items.begin())->name, "mouse0");
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(StateFile, MissingFileStartsFresh) {
    StateFileResult result = readStateFile(path, "MouseTestComponent");
    EXPECT_EQ(result.status, StateFileStatus::missing);
    EXPECT_EQ(result.root, nullptr);
    EXPECT_FALSE(fs::exists(path));
}

// Whatever is wrong with the file, nothing read from it is kept and the file is kept aside.
TEST_F(StateFile, DamagedFileIsMovedAside) {
    const std::string valid = validFile();
    Holder holder;
    std::mt19937 random(4);
    std::string noise(300, '\0');
    for (char& byte : noise) {
        byte = static_cast<char>(random());
    }
    struct Case {
        const char* what;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"truncated in the last text", valid.substr(0, valid.size() - 3),
         "Text length exceeds the persistence stream"},
        {"cut after the name", valid.substr(0, 27), "Persistence stream ends early"},
        {"empty", "", "Persistence stream ends early"},
        {"first byte 2", "\x02" + valid.substr(1), "Invalid byte value"},
        {"unregistered class", u8(3) + u32(0) + text("Mouse_Device") + u32(0),
         "Attempting to stream unregistered class: Mouse_Device"},
        {"null root", std::string(1, '\0'), "State file holds no object"},
        {"root of another class", writeToBytes(&holder),
         "State file holds a PersistHolder instead of a MouseTestComponent"},
        {"bytes after the object", valid + "x", "State file goes on after the stored object"},
        {"random bytes", noise, ""},
    };
    for (const Case& c : cases) {
        putFile(path, c.bytes);
        StateFileResult result = readStateFile(path, "MouseTestComponent");
        EXPECT_EQ(result.status, StateFileStatus::damaged) << c.what;
        EXPECT_EQ(result.root, nullptr) << c.what;
        if (!c.reason.empty()) {
            EXPECT_EQ(result.reason, c.reason) << c.what;
        } else {
            EXPECT_FALSE(result.reason.empty()) << c.what;
        }
        EXPECT_EQ(result.movedTo, path + ".damaged") << c.what;
        EXPECT_FALSE(fs::exists(path)) << c.what;
        EXPECT_EQ(fileBytes(path + ".damaged"), c.bytes) << c.what;
        fs::remove(path + ".damaged");
    }
}

TEST_F(StateFile, EarlierDamagedFilesAreKept) {
    const std::string names[] = {path + ".damaged", path + ".damaged.1", path + ".damaged.2"};
    for (const std::string& expected : names) {
        putFile(path, expected);
        StateFileResult result = readStateFile(path, "MouseTestComponent");
        EXPECT_EQ(result.movedTo, expected);
    }
    for (const std::string& name : names) {
        EXPECT_EQ(fileBytes(name), name);
    }
}

TEST_F(StateFile, DirectoryAtThePathIsNotReplaced) {
    fs::create_directory(path);
    StandInComponent empty;
    std::string reason;
    EXPECT_FALSE(writeStateFile(path, &empty, &reason));
    EXPECT_EQ(reason, std::strerror(EISDIR));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});
}

// A file left at the name an earlier version used for its temporary file must not matter.
TEST_F(StateFile, LeftoverTemporaryDoesNotBlockTheSave) {
    fs::create_directory(path + ".tmp");
    StandInComponent empty;
    EXPECT_TRUE(writeStateFile(path, &empty));
    EXPECT_EQ(fileBytes(path).size(), 43U);
}

// Runs the save step program (a process of its own) on `target`; its exit status.
int runSaveStep(const fs::path& logs, const char* step, const std::string& target,
                const std::string& text) {
    return runChildProcess(DURIZER_SAVE_STEP_PATH, {step, target, text}, logs.string(), {},
                           (logs / "step.out").string(), (logs / "step.err").string());
}

// Names of the new files of saves beside the state file in `directory`, of any process.
std::vector<std::string> pendingSavesBeside(const fs::path& directory) {
    static const std::regex name(R"(state\.bin\.tmp\.[0-9]+\.[0-9]+\.[0-9]+)");
    std::vector<std::string> pending;
    for (const std::string& entry : entriesOf(directory)) {
        if (std::regex_match(entry, name)) {
            pending.push_back(entry);
        }
    }
    return pending;
}

// What saves killed before their rename left beside the state file goes with the next save, of
// any process; the new file of a save still running in another process stays, and that save
// still ends well. Look-alike names are not touched.
TEST_F(StateFile, LaterSaveRemovesWhatKilledSavesLeftButNoRunningSave) {
    const fs::path saves = directory / "saves";
    fs::create_directory(saves);
    const std::string target = (saves / "state.bin").string();
    putFile(target, "before");
    // The second killed save has removed what the first one left.
    for (const char* text : {"killed once", "killed twice"}) {
        ASSERT_EQ(runSaveStep(directory, "killed", target, text), 0)
            << fileBytes(directory / "step.err");
    }
    const std::vector<std::string> killed = pendingSavesBeside(saves);
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(fileBytes(saves / killed[0]), "killed twice");
    // Named after a process that runs for sure (the system's first), but held by no save.
    putFile(saves / "state.bin.tmp.1.7.0", "abandoned");
    const std::vector<std::string> lookAlikes = {"other.bin.tmp.1.2.3",  "state.bin.tmp",
                                                 "state.bin.tmp.1.2",    "state.bin.tmp.1.2.3.4",
                                                 "state.bin.tmp.1.2.3x", "state.bin.tmp.a.b.c"};
    for (const std::string& name : lookAlikes) {
        putFile(saves / name, "not a save");
    }
    EXPECT_EQ(fileBytes(target), "before");

    std::string reason;
    PendingReplacementHandle running = beginReplacement(target, "running", reason);
    ASSERT_NE(running, nullptr) << reason;
    const std::vector<std::string> runningFile = pendingSavesBeside(saves);
    ASSERT_EQ(runningFile.size(), 1u);  // the killed save's file and the abandoned one went
    EXPECT_EQ(fileBytes(saves / runningFile[0]), "running");

    ASSERT_EQ(runSaveStep(directory, "save", target, "another process"), 0)
        << fileBytes(directory / "step.err");
    EXPECT_EQ(fileBytes(target), "another process");
    EXPECT_EQ(pendingSavesBeside(saves), runningFile);

    EXPECT_TRUE(finishReplacement(std::move(running), reason)) << reason;
    EXPECT_EQ(fileBytes(target), "running");
    std::vector<std::string> expected = lookAlikes;
    expected.push_back("state.bin");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entriesOf(saves), expected);
}

// Saves racing for one path: every state read in between is one whole save or the other.
TEST_F(StateFile, ConcurrentSavesNeverMix) {
    StandInComponent small;
    StandInComponent large;
    large.name = std::string(20000, 'x');
    const std::string smallBytes = writeToBytes(&small);
    const std::string largeBytes = writeToBytes(&large);
    ASSERT_TRUE(writeStateFile(path, small));

    std::atomic<bool> failed{false};
    const auto saver = [&](const StandInComponent& component) {
        for (int i = 0; i < 100; ++i) {
            if (!writeStateFile(path, component)) {
                failed = true;
            }
        }
    };
    std::thread first(saver, std::cref(small));
    std::thread second(saver, std::cref(large));
    // Read as the component reads it: a plain stream of the C runtime on Windows may be refused
    // (access denied) while a rename over the file is under way.
    int mixed = 0;
    for (int i = 0; i < 300; ++i) {
        const FileReadResult read = readRegularFile(path);
        mixed += read.status != FileReadStatus::read ||
                 (read.content != smallBytes && read.content != largeBytes);
    }
    first.join();
    second.join();
    EXPECT_FALSE(failed);
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});
}

// Something at the path that cannot be read is left alone, and reading never blocks.
TEST_F(StateFile, UnreadableThingAtThePathIsLeftAlone) {
#ifndef _WIN32  // no named pipes in the file system of Windows
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    StateFileResult pipe = readStateFile(path, "MouseTestComponent");
    EXPECT_EQ(pipe.status, StateFileStatus::unreadable);
    EXPECT_NE(pipe.reason.find("pipe"), std::string::npos) << pipe.reason;
    EXPECT_TRUE(fs::is_fifo(path));
    fs::remove(path);
#endif

    fs::create_directory(path);
    EXPECT_EQ(readStateFile(path, "MouseTestComponent").status, StateFileStatus::unreadable);
    EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
