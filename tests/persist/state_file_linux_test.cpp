// The state file where POSIX file rights and the system get in the way: a disk that is full (the
// process's file size limit, which only Linux has), a symbolic link at the path (a privilege on
// Windows, whose save replaces the path itself), the mode and group of the replaced file, and a
// directory the user may not write to.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "persist/state_file.h"
#include "state_file_fixture.h"
#include "support/file_size_limit.h"
#include "support/ordinary_user.h"
#include "test_classes.h"

using namespace wire;
namespace fs = std::filesystem;

namespace {

// A save that cannot complete leaves the previous state as it was, and says why.
TEST_F(StateFile, FailedSaveKeepsThePreviousFile) {
    const std::string previous = validFile();
    StandInComponent empty;
    std::string reason;
    {
        FileSizeLimit full(10);
        EXPECT_FALSE(writeStateFile(path, &empty, &reason));
    }
    EXPECT_EQ(reason, std::strerror(EFBIG));
    EXPECT_EQ(fileBytes(path), previous);
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});

    FailingWriter failing;  // fails half way through the write
    EXPECT_FALSE(writeStateFile(path, &failing));
    EXPECT_EQ(fileBytes(path), previous);
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});

    EXPECT_TRUE(writeStateFile(path, &empty));
    EXPECT_EQ(fileBytes(path).size(), 43U);
}

// The link stays, and the file it points to gets the new state.
TEST_F(StateFile, SymbolicLinkAtThePathIsKept) {
    fs::create_directory(directory / "real");
    const fs::path target = directory / "real" / "state.bin";
    putFile(target, "old");
    fs::create_symlink("real/state.bin", path);
    const std::string saved = validFile();
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fs::read_symlink(path), "real/state.bin");
    EXPECT_EQ(fileBytes(target), saved);
    EXPECT_EQ(entriesOf(directory / "real"), std::vector<std::string>{"state.bin"});
    EXPECT_EQ(readStateFile(path, "MouseTestComponent").status, StateFileStatus::loaded);

    fs::remove(target);  // a link to a file not written yet
    EXPECT_TRUE(writeStateFile(path, StandInComponent()));
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_EQ(fileBytes(target).size(), 43U);
}

// A group of this process that files do not get by default, or none.
std::optional<gid_t> otherGroupOfThisProcess() {
    if (geteuid() == 0) {
        return static_cast<gid_t>(65534);  // root may give a file any group
    }
    std::vector<gid_t> groups(static_cast<size_t>(std::max(getgroups(0, nullptr), 0)));
    groups.resize(static_cast<size_t>(
        std::max(getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
    for (gid_t group : groups) {
        if (group != getegid()) {
            return group;
        }
    }
    return std::nullopt;
}

// The replaced file's mode and group stay (as far as this process may set the group); a new
// file gets the usual mode.
TEST_F(StateFile, SaveKeepsTheModeAndGroupOfTheFileItReplaces) {
    const mode_t modes[] = {0600, 0640, 0444, 0604, 0755};
    for (mode_t mode : modes) {
        SCOPED_TRACE(mode);
        validFile();
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        EXPECT_TRUE(writeStateFile(path, StandInComponent()));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, mode);
        EXPECT_EQ(fileBytes(path).size(), 43U);
    }
    if (const std::optional<gid_t> group = otherGroupOfThisProcess()) {
        ASSERT_EQ(chown(path.c_str(), static_cast<uid_t>(-1), *group), 0);
        EXPECT_TRUE(writeStateFile(path, StandInComponent()));
        struct stat info {};
        ASSERT_EQ(stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, *group);
    }

    fs::remove(path);
    const mode_t mask = umask(022);
    EXPECT_TRUE(writeStateFile(path, StandInComponent()));
    umask(mask);
    struct stat created {};
    ASSERT_EQ(stat(path.c_str(), &created), 0);
    EXPECT_EQ(created.st_mode & 07777, 0644u);
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});
}

// As a user bound by the directory's rights (the user nobody when the tests run as root).
TEST_F(StateFile, UnwritableDirectoryKeepsThePreviousFile) {
    const std::string previous = validFile();
    const fs::perms readAndSearch = fs::perms::owner_read | fs::perms::owner_exec |
                                    fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(directory, readAndSearch);
    bool enforced = true;
    asOrdinaryUser([&] {
        if (std::ofstream(directory / "probe").is_open()) {
            enforced = false;  // the directory's rights are not kept by this file system
            return;
        }
        StandInComponent empty;
        std::string reason;
        EXPECT_FALSE(writeStateFile(path, &empty, &reason));
        EXPECT_NE(reason.find("denied"), std::string::npos) << reason;
        EXPECT_EQ(fileBytes(path), previous);
    });
    if (!enforced) {
        GTEST_SKIP() << "directory rights are not enforced on this file system";
    }
    EXPECT_EQ(fileBytes(path), previous);
    EXPECT_EQ(entriesOf(directory), std::vector<std::string>{"state.bin"});
}

}  // namespace
