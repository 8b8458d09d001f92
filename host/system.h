#pragma once

#include <string>
#include <vector>

// The few operating-system services the host program and the tests use, one implementation
// per platform (host/linux, host/windows).

// The program's arguments after its name, in UTF-8 like every path the library takes (on
// Windows from the wide command line, not from the narrow code page's argv).
std::vector<std::string> programArguments(int argc, char** argv);

// Sets an environment variable of this process, or removes it when `value` is null.
void setEnvironmentVariable(const char* name, const char* value);

// Standard output and error pass bytes unchanged (no line-end translation), so replies come out
// the same on every platform.
void useBinaryStandardStreams();

// Whether standard input is an interactive terminal.
bool standardInputIsTerminal();

// A loaded shared library; null with `error` set when it cannot be loaded.
void* loadSharedLibrary(const std::string& path, std::string& error);
// An exported symbol of a loaded library; null when it has none by that name.
void* findLibrarySymbol(void* library, const char* name);

// The directory of the running program, with a trailing separator; empty when unknown.
std::string programDirectory();

// The component library's file name on this platform, and the name the system's loader finds
// an installed copy by.
extern const char* const kComponentLibraryName;
extern const char* const kInstalledComponentLibraryName;
