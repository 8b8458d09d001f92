// Initialize and Uninitialize called by the host from its event callback, while the library is
// still executing a command: refused, and the command goes on to its reply. Driven through the
// exports of libdurizer.so in a forked child per case (the library keeps process-wide state).

#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "frame/entry_points.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

// The pointer types come from the declarations in entry_points.h, so a changed signature there
// reaches the calls below at compile time. The lookup by name checks no types at all. The pointers
// are null until exports() has bound them.
struct Exports {
    decltype(&Initialize) initialize = nullptr;
    decltype(&Uninitialize) uninitialize = nullptr;
    decltype(&IsInitialized) isInitialized = nullptr;
    decltype(&ExecuteXMLCommand) execute = nullptr;
    decltype(&FreeLastExecuteXMLCommandResult) freeLastCommandResult = nullptr;
    decltype(&SetCallback) setCallback = nullptr;
    decltype(&FreeLastSetCallbackResult) freeLastCallbackResult = nullptr;

    // The reply is copied before it is handed back to the library, because the text must not be
    // read after the free call. A null reply becomes "", which then fails the check of the reply's
    // name instead of crashing the case.
    std::string send(const char* commandText) const {
        char* reply = execute(commandText);
        std::string copy = reply != nullptr ? reply : "";
        freeLastCommandResult();
        return copy;
    }
};

// F is deduced from the field that is passed in, so the untyped address from dlsym is cast to
// exactly that field's type. A name that is missing ends the process, since a null pointer would
// otherwise be called later.
template <class F>
void bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (function == nullptr) {
        std::cerr << "libdurizer.so does not export " << name << "\n";
        std::abort();
    }
}

// Loads the library on the first call and keeps it loaded until the process ends. The test calls
// this only inside the forked children, so the parent never loads it and each case starts with
// untouched library state.
const Exports& exports() {
    static const Exports loaded = [] {
        // RTLD_NOW resolves the library's symbols here, so an unresolved function shows up as a
        // load error and not in the middle of a command.
        void* library = dlopen(DURIZER_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            std::cerr << "cannot load " << DURIZER_LIBRARY_PATH << ": " << dlerror() << "\n";
            std::abort();
        }
        Exports bound;
        bind(library, "Initialize", bound.initialize);
        bind(library, "Uninitialize", bound.uninitialize);
        bind(library, "IsInitialized", bound.isInitialized);
        bind(library, "ExecuteXMLCommand", bound.execute);
        bind(library, "FreeLastExecuteXMLCommandResult", bound.freeLastCommandResult);
        bind(library, "SetCallback", bound.setCallback);
        bind(library, "FreeLastSetCallbackResult", bound.freeLastCallbackResult);
        return bound;
    }();
    return loaded;
}

// Runs `body` in a forked child inside a fresh temporary directory; answers how it ended ("" for
// a clean exit without failed expectations).
std::string inChildProcess(const std::function<void()>& body) {
    // Output still buffered at the fork would exist in both processes and be printed twice, so it
    // is written out first.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        return "fork failed";
    }
    if (child == 0) {
        std::string directory =
            (std::filesystem::temp_directory_path() / "durizer-reentry-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why the path is held in a
        // writable string. Relative names such as state.bin land in this directory from here on.
        if (mkdtemp(directory.data()) == nullptr || chdir(directory.c_str()) != 0) {
            std::_Exit(3);
        }
        body();
        // Failed expectations are recorded in the child's memory, which the parent can't see, so
        // they travel as the exit status. A failed ASSERT only leaves the body, and the clean-up
        // below still runs.
        const bool failed = ::testing::Test::HasFailure();
        if (chdir("/") == 0) {
            std::error_code ignored;
            std::filesystem::remove_all(directory, ignored);
        }
        std::fflush(nullptr);
        std::exit(failed ? 1 : 0);  // exit, so that the leak check runs
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) {
        return "lost the child";
    }
    // A crash ends only the child and is reported by signal name. A child that leaves with status
    // 1 gives "failed (exit status 1)".
    if (WIFSIGNALED(status)) {
        return std::string("ended by signal ") + strsignal(WTERMSIG(status));
    }
    return WEXITSTATUS(status) == 0
               ? ""
               : "failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// The component name given here must still stand in the last event, which shows that an Initialize
// with other.so changed nothing.
constexpr const char* kConfig = "<configuration component=\"durizer.so\"/>";

struct MisuseCase {
    const char* label;
    const char* command;
    const char* triggerCaption;  // of the diagEvent that the host answers with the misuse
    std::function<void()> misuse;
    const char* replyName;
};

// What the callback saw.
std::vector<std::string> seenEvents;
// The callback is a plain function without a context argument, so the running case and its
// findings are kept in globals. Each child works on its own copy of them.
const MisuseCase* current = nullptr;
bool misused = false;
bool initializedAfterMisuse = false;

char* misusingCallback(const char* eventText) {
    seenEvents.emplace_back(eventText);
    const XmlObject event{std::string(eventText)};
    if (!misused && event.name == "diagEvent" &&
        event.getAttribute("caption", "") == current->triggerCaption) {
        // Set before the call, so that an event sent during the misuse can't start a second one.
        misused = true;
        current->misuse();
        // Asked while the outer command is still executing, directly after the refused call.
        initializedAfterMisuse = exports().isInitialized();
    }
    return nullptr;
}

const std::vector<MisuseCase>& misuseCases() {
    static const std::vector<MisuseCase> cases = {
        {"Uninitialize while the catalog is built", "<catalog component=\"durizer.so\"/>",
         "Building Catalog", [] { exports().uninitialize(nullptr); }, "catResult"},
        {"Uninitialize with a state file while a device is described",
         "<id component=\"durizer.so\"/>", "Device Discovered",
         [] {
             // Names a state file, so that an Uninitialize that went through could leave a trace.
             // The test checks that state.bin does not exist.
             exports().uninitialize(
                 "<configuration persistentFilename=\"state.bin\" component=\"durizer.so\"/>");
         },
         "idResult"},
        {"Initialize while the catalog is built", "<catalog component=\"durizer.so\"/>",
         "Building Catalog",
         [] { exports().initialize("<configuration component=\"other.so\"/>"); }, "catResult"},
        {"Uninitialize from the error event of an unreadable command", "<catalog", "Error",
         [] { exports().uninitialize(nullptr); }, "error"},
    };
    return cases;
}

TEST(ExportReentry, InitializeAndUninitializeFromACallbackAreRefused) {
    for (const MisuseCase& c : misuseCases()) {
        SCOPED_TRACE(c.label);
        // The body runs in the child, so the environment variable, the loaded library and the
        // globals it changes are gone before the next case.
        const std::string ended = inChildProcess([&] {
            const std::string fixtures = DURIZER_FIXTURES_DIR;
            setEnvironmentVariable("DURIZER_SYSFS_ROOT", (fixtures + "/sysfs-ps2").c_str());
            const Exports& library = exports();
            library.initialize(kConfig);
            ASSERT_TRUE(library.isInitialized());
            library.setCallback(misusingCallback);
            library.freeLastCallbackResult();
            // Has to be set before the command is sent, because the callback reads the caption
            // through it on each diagEvent until the misuse has happened.
            current = &c;

            const XmlObject reply(library.send(c.command));

            // If the chosen event never came, the checks below would pass without having tested a
            // refusal. It also guarantees that seenEvents has a last element.
            ASSERT_TRUE(misused);
            EXPECT_TRUE(initializedAfterMisuse);
            EXPECT_EQ(reply.name, c.replyName) << reply.toText();
            // The same component went on: still its name and its callback.
            const XmlObject last(seenEvents.back());
            EXPECT_EQ(last.getAttribute("component", ""), "durizer.so") << last.toText();
            EXPECT_FALSE(std::filesystem::exists("state.bin"));
            EXPECT_EQ(XmlObject(library.send("<getDiagVersion/>")).name, "diagVersion");
            // Outside a command both work as usual.
            library.uninitialize(nullptr);
            EXPECT_FALSE(library.isInitialized());
        });
        EXPECT_EQ(ended, "");
    }
}

}  // namespace
