#pragma once

#include <memory>
#include <string>

// Replaces a file's content as one step: the bytes go to a new file with a unique name, created
// exclusively in the target's directory, are made durable, and the new file is renamed over the
// target. Whoever reads the target sees the old content or the new one, never a mixture, even
// while other processes save to the same path. A symbolic link at `path` stays a link: its
// final target is replaced. On failure the target is unchanged, no new file is left behind and
// `reason` says why in the system's words ("No space left on device", "Is a directory"...).
//
// The new file is named TARGET.tmp.<process id>.<salt>.<n> and is marked as in use by its save
// (a lock, or the way it is opened) until the rename. A save first removes the files of that
// form beside its target that no save holds any more: what saves killed before their rename
// left behind. The file of a save still running, in any process, is never touched.
bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason);

// The two steps of replaceFileContent, for a caller with something to do in between (tests: a
// save still running while another process saves). beginReplacement writes the new file and
// holds it; finishReplacement renames it over the target. Dropping a pending replacement
// abandons it: its file is removed and the target stays as it was.
struct PendingReplacement;
struct PendingReplacementDeleter {
    void operator()(PendingReplacement* pending) const;
};
using PendingReplacementHandle = std::unique_ptr<PendingReplacement, PendingReplacementDeleter>;

PendingReplacementHandle beginReplacement(const std::string& path, const std::string& bytes,
                                          std::string& reason);
bool finishReplacement(PendingReplacementHandle pending, std::string& reason);
