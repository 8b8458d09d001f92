#pragma once

#include <string>

// Replaces a file's content as one step: the bytes go to a new file with a unique name, created
// exclusively in the target's directory, are made durable, and the new file is renamed over the
// target. Whoever reads the target sees the old content or the new one, never a mixture, even
// while other processes save to the same path. A symbolic link at `path` stays a link: its
// final target is replaced. On failure the target is unchanged, no new file is left behind and
// `reason` says why in the system's words ("No space left on device", "Is a directory"...).
bool replaceFileContent(const std::string& path, const std::string& bytes, std::string& reason);
