#pragma once

#include <istream>
#include <memory>
#include <string>

#include "persist/persistent.h"

// Saves `root` as one object pointer. The bytes go to a temporary file beside `path`, which
// replaces `path` only after a complete, flushed write; on any failure the previous file stays
// as it was and the answer is false.
bool writeStateFile(const std::string& path, const Persistent* root);
bool writeStateFile(const std::string& path, const Persistent& root);

enum class StateFileStatus {
    missing,  // no file that could be opened for reading: start fresh
    loaded,   // `root` holds the restored object
    damaged,  // unusable file, moved aside to `movedTo`; `reason` says why
};

struct StateFileResult {
    StateFileStatus status = StateFileStatus::missing;
    std::unique_ptr<Persistent> root;  // only when loaded
    std::string reason;                // why a file was damaged (or could not be moved aside)
    std::string movedTo;               // where the damaged file went; empty if it stayed
};

// Rebuilds the object saved in `path`, which must be of class `expectedClass`. A file that
// cannot be read back completely (reader error, trailing bytes, null root, another class,
// references to objects without owner) is damaged: nothing read from it is kept, and the file is
// renamed to NAME.damaged (or NAME.damaged.N when that exists).
StateFileResult readStateFile(const std::string& path, const std::string& expectedClass);

// The reading step alone, on any seekable input: the root or a std::runtime_error. Does not
// touch files.
std::unique_ptr<Persistent> readStateStream(std::istream& input, const std::string& expectedClass);
