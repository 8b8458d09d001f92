// The identity of the file a path names: the same under every spelling of the path, another
// for another file or a new version of the content, none where nothing is.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file_identity.h"
#include "support/temporary_directory.h"

namespace {

namespace fs = std::filesystem;

FileIdentity identityOf(const std::string& path) {
    FileIdentity identity;
    EXPECT_TRUE(fileIdentity(path, identity)) << path;
    return identity;
}

TEST(FileIdentity, OneFileUnderEverySpellingAndANewOneForNewContent) {
    ScopedWorkDir dir;
    dir.write("state.bin", "first");
    dir.write("other.bin", "first");
    fs::create_directories("sub");
    const FileIdentity state = identityOf("state.bin");
    for (const std::string& spelling :
         {std::string("./state.bin"), (fs::current_path() / "state.bin").string(),
          std::string("sub/../state.bin")}) {
        SCOPED_TRACE(spelling);
        EXPECT_EQ(identityOf(spelling), state);
    }
    EXPECT_FALSE(identityOf("other.bin").sameFile(state));

    dir.write("state.bin", "second, longer");  // rewritten in place
    const FileIdentity rewritten = identityOf("state.bin");
    EXPECT_TRUE(rewritten.sameFile(state));
    EXPECT_NE(rewritten, state);

    FileIdentity none;
    EXPECT_FALSE(fileIdentity("missing.bin", none));
}

}  // namespace
