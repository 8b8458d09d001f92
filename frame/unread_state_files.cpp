#include "frame/unread_state_files.h"

#include <algorithm>

void UnreadStateFiles::remember(const std::string& path) {
    FileIdentity identity;
    if (!fileIdentity(path, identity)) {
        return;  // nothing to be found there, so nothing a save could replace
    }
    forget(path);
    files_.push_back(identity);
}

void UnreadStateFiles::forget(const std::string& path) {
    FileIdentity identity;
    if (!fileIdentity(path, identity)) {
        return;
    }
    std::erase_if(files_,
                  [&identity](const FileIdentity& held) { return held.sameFile(identity); });
}

bool UnreadStateFiles::holdsBack(const std::string& path) {
    FileIdentity identity;
    if (!fileIdentity(path, identity)) {
        return false;
    }
    const auto held =
        std::find_if(files_.begin(), files_.end(),
                     [&identity](const FileIdentity& file) { return file.sameFile(identity); });
    if (held == files_.end()) {
        return false;
    }
    if (*held != identity) {
        files_.erase(held);  // rewritten since: what is there now is not what could not be read
        return false;
    }
    return true;
}
