#pragma once

#include <istream>
#include <memory>
#include <string>

#include "persist/persistent.h"

// Saves `root` as one object pointer. The bytes replace the file at `path` (or the target of a
// link there) in one step, after a complete, durable write; on any failure the previous file
// stays as it was, the answer is false and `reason`, when given, says why.
bool writeStateFile(const std::string& path, const Persistent* root, std::string* reason = nullptr);
bool writeStateFile(const std::string& path, const Persistent& root, std::string* reason = nullptr);

enum class StateFileStatus {
    missing,     // no file at the path: start fresh
    loaded,      // `root` holds the restored object
    damaged,     // unusable file, moved aside to `movedTo`; `reason` says why
    unreadable,  // something is there that cannot be read (no permission, not a regular file):
                 // left as it is; `reason` says why
};

struct StateFileResult {
    StateFileStatus status = StateFileStatus::missing;
    std::unique_ptr<Persistent> root;  // only when loaded
    std::string reason;                // why a file was damaged, unreadable or not moved aside
    std::string movedTo;               // where the damaged file went; empty if it stayed
};

// Rebuilds the object saved in `path`, which must be of class `expectedClass`. A file that
// cannot be read back completely (reader error, trailing bytes, null root, another class,
// references to objects without owner) is damaged: nothing read from it is kept, and the file is
// renamed to NAME.damaged (or NAME.damaged.N when that exists).
StateFileResult readStateFile(const std::string& path, const std::string& expectedClass);

// Whether `bytes` begin as readStateStream takes a state file of `expectedClass`: the root
// object written in full, of that class (any index number, any class version). The rest is not
// read; a file that begins so may still turn out damaged.
bool beginsAsStateFileOf(const std::string& bytes, const std::string& expectedClass);

// The reading step alone, on any seekable input: the root or a std::runtime_error. Does not
// touch files.
std::unique_ptr<Persistent> readStateStream(std::istream& input, const std::string& expectedClass);
