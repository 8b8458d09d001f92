// A state file that the user running the library cannot read, made with POSIX file rights
// that hold against that user (chmod 0, and the user nobody when the tests run as root).

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "state_file_bytes.h"
#include "support/ordinary_user.h"

namespace {

// A state file there that cannot be read is never replaced: the component starts fresh and the
// save at Uninitialize is skipped, each with a reason on the debug log.
TEST(StateFile, FileThatCannotBeReadIsLeftAlone) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        const std::string saved = componentWithDeviceFile("durizer.so");
        writeFile("state.bin", saved);
        ASSERT_EQ(chmod("state.bin", 0), 0);
        ASSERT_EQ(chmod(".", 0777), 0);  // for the user nobody, should the tests run as root
        asOrdinaryUser([&lib] {
            StderrCapture capture;
            lib.initialize(config("durizer.so", true).c_str());
            EXPECT_TRUE(lib.isInitialized());
            const std::string atStart = capture.text();
            EXPECT_NE(atStart.find("state.bin cannot be read"), std::string::npos) << atStart;
            EXPECT_NE(atStart.find("Permission denied"), std::string::npos) << atStart;
            lib.uninitialize(config("durizer.so").c_str());
            EXPECT_NE(capture.text().find("state.bin not saved"), std::string::npos)
                << capture.text();
        });
        ASSERT_EQ(chmod("state.bin", 0600), 0);
        EXPECT_EQ(readFile("state.bin"), saved);
        EXPECT_EQ(directoryEntries(), std::vector<std::string>{"state.bin"});
    });
}

// The unreadable file is held back by what it is, not by how its path is spelled: another
// spelling, a link to it, or an Initialize in between does not let a save replace it. Only a
// file that is no longer the one that could not be read may be replaced.
TEST(StateFile, FileThatCannotBeReadIsLeftAloneUnderAnyNameAndAfterLaterInitializes) {
    namespace fs = std::filesystem;
    auto configFor = [](const std::string& path) {
        return "<config persistentFilename=\"" + path + "\" component=\"durizer.so\"/>";
    };
    struct Case {
        const char* label;
        // Between Initialize with "state.bin" and Uninitialize with `savedAs`.
        std::function<void(LoadedLibrary&)> meanwhile;
        std::string savedAs;  // "@" stands for the absolute path of state.bin
        bool replaced;
    };
    const std::string unread = componentWithDeviceFile("unread.so");
    const std::vector<Case> cases = {
        {"the same spelling", nullptr, "state.bin", false},
        {"another relative spelling", nullptr, "./state.bin", false},
        {"the absolute path", nullptr, "@", false},
        {"a link to it", nullptr, "link.bin", false},
        {"an Initialize without a state file in between",
         [](LoadedLibrary& lib) { lib.initialize(R"(<config component="durizer.so"/>)"); },
         "state.bin", false},
        {"an Initialize of another state file in between",
         [&configFor](LoadedLibrary& lib) { lib.initialize(configFor("other.bin").c_str()); },
         "./state.bin", false},
        {"the file removed meanwhile", [](LoadedLibrary&) { fs::remove("state.bin"); }, "state.bin",
         true},
        {"the file rewritten by its owner meanwhile",
         [&unread](LoadedLibrary&) {
             ASSERT_EQ(chmod("state.bin", 0600), 0);
             writeFile("state.bin", unread + "and more");
             ASSERT_EQ(chmod("state.bin", 0), 0);
         },
         "state.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        inFreshProcess([&] {
            LoadedLibrary& lib = loadedLibrary();
            ASSERT_EQ(chmod(".", 0777), 0);  // for the user nobody, should the tests run as root
            asOrdinaryUser([&] {
                writeFile("state.bin", unread);
                ASSERT_EQ(chmod("state.bin", 0), 0);
                fs::create_symlink("state.bin", "link.bin");
                lib.initialize(configFor("state.bin").c_str());
                if (c.meanwhile) {
                    c.meanwhile(lib);
                }
                const std::string path =
                    c.savedAs == "@" ? (fs::current_path() / "state.bin").string() : c.savedAs;
                lib.uninitialize(configFor(path).c_str());
                ASSERT_TRUE(fs::exists("state.bin"));
                ASSERT_EQ(chmod("state.bin", 0600), 0);
                EXPECT_EQ(readFile("state.bin"),
                          c.replaced ? freshComponentFile("durizer.so") : unread);
            });
        });
    }
}

}  // namespace
