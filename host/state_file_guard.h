#pragma once

#include <filesystem>
#include <string>

// What the file named by --state held before the session, to tell afterwards whether the
// library saved the state.
struct StateFileBefore {
    bool existed = false;  // there was a file (a state file, or an empty one)
    bool empty = false;    // an empty file: taken as a new state file
    std::string content;
    std::filesystem::file_time_type modified;
};

// The class of the object that every state file of this component holds.
inline constexpr const char* kStateFileClass = "MouseTestComponent";

// Checks the file that --state names before the library sees it: a missing or empty file or
// a state file of this component is fine; anything else is refused (false, `error` naming the
// file) and left untouched.
bool checkStateFile(const std::string& path, StateFileBefore& before, std::string& error);

// After Uninitialize: whether the file now holds a state written by this session.
bool stateFileSaved(const std::string& path, const StateFileBefore& before);

// The whole content of a file; false when it cannot be read.
bool readWholeFile(const std::string& path, std::string& content);
