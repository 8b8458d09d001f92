#pragma once

#include <string>
#include <vector>

#include "platform/file_identity.h"

// State files that were there but could not be read at an Initialize. A save must not replace
// what nobody has read, so each is held back by the file itself (its identity on the file
// system: another spelling of the path or a link to it is the same file), across later
// Initialize and Uninitialize calls, until it is no longer that file as it was (removed,
// replaced or rewritten since) or it has been read after all. Used by the lifecycle only, which
// runs one call at a time.
class UnreadStateFiles {
  public:
    void remember(const std::string& path);
    // The file at `path` has been read: it may be replaced again.
    void forget(const std::string& path);
    // Whether saving to `path` would replace a file held back. One that has changed since is
    // let go here.
    bool holdsBack(const std::string& path);

  private:
    std::vector<FileIdentity> files_;
};
