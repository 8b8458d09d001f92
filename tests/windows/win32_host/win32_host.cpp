// A host as a Windows program written against the DLL alone would be: it loads durizer.dll
// with LoadLibraryW, finds the exports with GetProcAddress and uses only Win32 calls itself.
//   durizer_win32_host threads DLL THREADS COMMANDS
//       Initialize, THREADS threads that send COMMANDS commands each and free every reply,
//       Uninitialize, return from main. Exit 1 when a reply was missing.
//   durizer_win32_host environment DLL [NAME=VALUE | NAME]...
//       sets (NAME=VALUE) or removes (NAME) process environment variables with
//       SetEnvironmentVariableW only, then prints each run-environment answer on a line of its
//       own ("dvmIsDiagsCD 1").
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "durizer/durizer.h"

namespace {

HMODULE library = nullptr;

template <class Function>
Function exported(const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

std::wstring wide(const char* text) {
    const int units = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring converted(units > 0 ? units : 1, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text, -1, converted.data(), units);
    converted.resize(converted.size() - 1);
    return converted;
}

struct CommandRun {
    decltype(&ExecuteXMLCommand) execute;
    decltype(&FreeLastExecuteXMLCommandResult) freeLast;
    int commands;
    volatile LONG missing;
};

// Commands of both kinds: a reply, and an error reply built from a failure.
DWORD WINAPI sendCommands(void* parameter) {
    auto* run = static_cast<CommandRun*>(parameter);
    for (int i = 0; i < run->commands; ++i) {
        const char* command = i % 2 == 0 ? "<getDiagVersion/>" : "<noSuchCommand/>";
        if (run->execute(command) == nullptr) {
            InterlockedIncrement(&run->missing);
        }
        run->freeLast();
    }
    return 0;
}

int runThreads(int threads, int commands) {
    CommandRun run{
        exported<decltype(&ExecuteXMLCommand)>("ExecuteXMLCommand"),
        exported<decltype(&FreeLastExecuteXMLCommandResult)>("FreeLastExecuteXMLCommandResult"),
        commands, 0};
    exported<decltype(&Initialize)>("Initialize")("<config/>");
    std::vector<HANDLE> handles;
    for (int i = 0; i < threads; ++i) {
        HANDLE thread = CreateThread(nullptr, 0, sendCommands, &run, 0, nullptr);
        if (thread == nullptr) {
            return 3;
        }
        handles.push_back(thread);
    }
    WaitForMultipleObjects(static_cast<DWORD>(handles.size()), handles.data(), TRUE, INFINITE);
    for (HANDLE thread : handles) {
        CloseHandle(thread);
    }
    exported<decltype(&Uninitialize)>("Uninitialize")(nullptr);
    return run.missing == 0 ? 0 : 1;
}

int printEnvironment(int count, char** changes) {
    for (int i = 0; i < count; ++i) {
        const std::string change = changes[i];
        const size_t equals = change.find('=');
        const std::string name = change.substr(0, equals);
        const bool removes = equals == std::string::npos;
        const std::wstring value = removes ? std::wstring() : wide(change.c_str() + equals + 1);
        if (!SetEnvironmentVariableW(wide(name.c_str()).c_str(),
                                     removes ? nullptr : value.c_str())) {
            return 3;
        }
    }
    _setmode(_fileno(stdout), _O_BINARY);
    for (const char* query : {"dvmIsVorpel", "dvmIsDiagsCD", "dvmIsOnline"}) {
        std::printf("%s %d\n", query, exported<decltype(&dvmIsVorpel)>(query)());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    library = LoadLibraryW(wide(argv[2]).c_str());
    if (library == nullptr) {
        std::fprintf(stderr, "cannot load %s (error %lu)\n", argv[2], GetLastError());
        return 2;
    }
    if (std::strcmp(argv[1], "threads") == 0 && argc == 5) {
        return runThreads(std::atoi(argv[3]), std::atoi(argv[4]));
    }
    if (std::strcmp(argv[1], "environment") == 0) {
        return printEnvironment(argc - 3, argv + 3);
    }
    return 2;
}
