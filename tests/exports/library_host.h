#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frame/entry_points.h"

// The component library loaded the way a host loads it, with every export resolved by name.
struct Library {
    decltype(&Initialize) initialize;
    decltype(&InitializeTCTranslator) initializeTranslator;
    decltype(&Uninitialize) uninitialize;
    decltype(&IsInitialized) isInitialized;
    decltype(&ExecuteXMLCommand) execute;
    decltype(&FreeLastExecuteXMLCommandResult) freeLastCommandResult;
    decltype(&SetCallback) setCallback;
    decltype(&FreeLastSetCallbackResult) freeLastCallbackResult;
    decltype(&SetDataRepositoryProvider) setDataRepositoryProvider;
    decltype(&CreateTestComponentFailureLogFile) createFailureLogFile;
    decltype(&MdaAlloc) alloc;
    decltype(&MdaFree) free;
    int32_t (*isOnline)();

    // Sends a command, copies the reply and releases its buffer.
    std::string command(const std::string& text);
    // SetCallback, with the reply copied and released.
    std::string registerCallback(DurizerEventCallback callback);
};

// Loads the library in this process on first use. The library keeps process-wide state, so
// tests that load it run in a child process of their own (inFreshProcess).
Library& library();

// Runs `body` in a child process of its own, which starts without the library loaded and in its own
// empty temporary directory (the current directory of the child). Failures inside the child
// fail the calling test.
void inFreshProcess(const std::function<void()>& body);

// Events the recording callback received, in order; the callback answers null.
extern std::vector<std::string> recordedEvents;
char* recordEvent(const char* eventText);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
bool hostFileExists(const std::string& path);
// The names in the current directory, sorted.
std::vector<std::string> directoryEntries();

// Redirects standard error (the descriptor) into a file while alive; text() reads it so far.
class StderrCapture {
  public:
    StderrCapture();
    ~StderrCapture();
    std::string text() const;

  private:
    int saved;
    std::string path;
};
