// The library as a host sees it: the calls before and after Initialize, the reply buffers and
// the allocation pair (surface_linux_test.cpp: what it exports).

#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count; gcc installs no header for it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "library_host.h"
#include "xml/xml_object.h"

namespace {

const char* const kConfig = R"(<config component="durizer.so"/>)";

TEST(Exports, BeforeInitializeEveryCallAnswersOrDoesNothing) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        EXPECT_FALSE(lib.isInitialized());
        // Releasing from empty lists and uninitialising without a component do nothing.
        lib.freeLastCommandResult();
        lib.freeLastCallbackResult();
        lib.uninitialize(nullptr);
        lib.uninitialize(kConfig);
        lib.initializeTranslator(nullptr);
        lib.setDataRepositoryProvider(nullptr);

        for (const std::string& reply :
             {lib.send("<getDiagVersion/>"), lib.registerCallback(&recordEvent)}) {
            const XmlObject error(reply);
            EXPECT_EQ(error.name, "error") << reply;
            EXPECT_EQ(error.getAttribute("caption", ""), "Uninitialized Test Component");
            EXPECT_EQ(error.getAttribute("errorCode", ""), "000000");
            EXPECT_EQ(error.getAttribute("time", "").size(), 24u) << reply;
            EXPECT_TRUE(error.value.empty());
        }
        EXPECT_FALSE(lib.isInitialized());
        EXPECT_TRUE(recordedEvents.empty());
        EXPECT_TRUE(directoryEntries().empty()) << "nothing is written without a component";
    });
}

TEST(Exports, InitializeAndUninitializeSwitchTheState) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        EXPECT_TRUE(lib.isInitialized());
        lib.initialize(kConfig);  // starts over
        EXPECT_TRUE(lib.isInitialized());
        lib.uninitialize(nullptr);
        EXPECT_FALSE(lib.isInitialized());
        lib.initialize(R"(<config/>)");
        EXPECT_TRUE(lib.isInitialized());
        lib.uninitialize(kConfig);
        EXPECT_FALSE(lib.isInitialized());
        EXPECT_TRUE(directoryEntries().empty()) << "no state file was named";
    });
}

TEST(Exports, MalformedConfigurationLeavesTheLibraryUninitialised) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.initialize("<config component=");
        EXPECT_FALSE(lib.isInitialized());
        lib.initialize(kConfig);
        EXPECT_TRUE(lib.isInitialized());
        // A configuration that does not parse still lets Uninitialize destroy the component.
        lib.uninitialize("<config");
        EXPECT_FALSE(lib.isInitialized());
    });
}

TEST(Exports, SetCallbackReportsSuccessAlsoWhenUnregistering) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        for (DurizerEventCallback callback : {&recordEvent, DurizerEventCallback(nullptr)}) {
            const std::string reply = lib.registerCallback(callback);
            EXPECT_EQ(reply, "<diagOutput type=\"setCallback\" status=\"Success\"/>\n");
        }
        // Unregistered again: the error event of an unknown command cannot be sent, and the
        // reply still comes.
        const XmlObject error(lib.send("<bogus/>"));
        EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
        EXPECT_TRUE(recordedEvents.empty());
    });
}

TEST(Exports, ReplyBuffersAreReleasedNewestFirst) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        char* first = lib.executeCommand("<getDiagVersion/>");
        char* second = lib.executeCommand("<bogus/>");
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_NE(first, second);
        lib.freeLastCommandResult();
        // The first reply is still the host's (the sanitizer build would catch a read of a
        // released buffer here).
        EXPECT_STREQ(first, "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        lib.freeLastCommandResult();
        lib.freeLastCommandResult();  // empty again: nothing

        char* callbackReply = lib.setCallback(&recordEvent);
        char* secondCallbackReply = lib.setCallback(nullptr);
        lib.freeLastCallbackResult();
        EXPECT_EQ(std::string(callbackReply),
                  "<diagOutput type=\"setCallback\" status=\"Success\"/>\n");
        lib.freeLastCallbackResult();
        (void)secondCallbackReply;
    });
}

// Bytes the process's heap has handed out and not taken back.
size_t heapBytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(_WIN32)
    // The C runtime's heap, which the library and this host share.
    size_t used = 0;
    _HEAPINFO entry{};
    while (_heapwalk(&entry) == _HEAPOK) {
        if (entry._useflag == _USEDENTRY) {
            used += entry._size;
        }
    }
    return used;
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

TEST(Exports, CommandAndCallbackRepliesLiveInListsOfTheirOwn) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        char* callbackReply = lib.setCallback(&recordEvent);
        char* commandReply = lib.executeCommand("<getDiagVersion/>");
        ASSERT_NE(callbackReply, nullptr);
        ASSERT_NE(commandReply, nullptr);
        // Releases the callback's reply, not the newer command reply (the sanitizer build
        // reports the read below if it were released).
        lib.freeLastCallbackResult();
        EXPECT_STREQ(commandReply, "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>");
        lib.freeLastCommandResult();
    });
}

TEST(Exports, ReleasedRepliesGiveTheirMemoryBack) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        // An unknown command echoes its tag name, so this reply is a quarter of a megabyte.
        const std::string command = "<" + std::string(1 << 18, 'a') + "/>";
        lib.freeLastCommandResult();
        const size_t before = heapBytesInUse();
        for (int i = 0; i < 32; ++i) {
            char* reply = lib.executeCommand(command.c_str());
            ASSERT_NE(reply, nullptr);
            ASSERT_GT(std::strlen(reply), size_t{1} << 18);
            lib.freeLastCommandResult();
        }
        EXPECT_LT(heapBytesInUse(), before + (size_t{2} << 20));
    });
}

TEST(Exports, AllocationPairIsTheCHeap) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        void* block = lib.alloc(64);
        ASSERT_NE(block, nullptr);
        std::memset(block, 'x', 64);
        lib.free(block);
        lib.free(nullptr);
        // A block from the host's malloc can be given to MdaFree, and one from MdaAlloc to free.
        lib.free(std::malloc(8));
        std::free(lib.alloc(8));
    });
}

// The library takes over and releases a reply that the callback allocates with MdaAlloc.
char* answerEveryEvent(const char* eventText) {
    recordedEvents.emplace_back(eventText);
    const char text[] = "<answer value=\"1\"/>";
    char* reply = static_cast<char*>(loadedLibrary().alloc(sizeof text));
    std::memcpy(reply, text, sizeof text);
    return reply;
}

TEST(Exports, CallbackRepliesAreTakenOverByTheLibrary) {
    inFreshProcess([] {
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        lib.registerCallback(&answerEveryEvent);
        const XmlObject error(lib.send("<bogus/>"));
        EXPECT_EQ(error.name, "error");
        EXPECT_EQ(recordedEvents.size(), 1u);
        lib.uninitialize(nullptr);
        // The leak check of the sanitizer build at the child's exit covers the reply.
    });
}

}  // namespace
