#include "persist/state_file.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "persist/ptstream.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"

namespace fs = std::filesystem;

namespace {

// The first free name of NAME.damaged, NAME.damaged.1, NAME.damaged.2, ...
std::string asideName(const std::string& path) {
    const std::string base = path + ".damaged";
    std::error_code error;
    if (!fs::exists(utf8Path(base), error) && !error) {
        return base;
    }
    for (unsigned n = 1; n < 100000; ++n) {
        std::string candidate = base + "." + std::to_string(n);
        if (!fs::exists(utf8Path(candidate), error) && !error) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

bool writeStateFile(const std::string& path, const Persistent* root, std::string* reason) {
    std::string why = "the object could not be written";
    std::ostringstream bytes;
    bool written = false;
    try {
        optstream out(bytes);
        out.writePointer(root);
        written = out.flush();
    } catch (const std::exception& e) {
        why = e.what();
    } catch (...) {
        // The reason above.
    }
    // When serialising failed, && skips the replacement and `why` keeps the earlier cause.
    written = written && replaceFileContent(path, bytes.str(), why);
    if (!written && reason != nullptr) {
        *reason = why;
    }
    return written;
}

bool writeStateFile(const std::string& path, const Persistent& root, std::string* reason) {
    return writeStateFile(path, &root, reason);
}

bool beginsAsStateFileOf(const std::string& bytes, const std::string& expectedClass) {
    std::istringstream input(bytes);
    iptstream in(input);
    try {
        return in.isOpen() && in.readPointerClassName() == expectedClass;
    } catch (const std::runtime_error&) {
        return false;  // ends before the class name
    }
}

std::unique_ptr<Persistent> readStateStream(std::istream& input, const std::string& expectedClass) {
    iptstream in(input);
    if (!in.isOpen()) {
        throw std::runtime_error("State file could not be read");
    }
    Persistent* read = nullptr;
    try {
        // Read as owner: an object already stored in `read` when this throws belongs to this
        // function, so the handler deletes it.
        in.readPointer(read, true);
    } catch (...) {
        delete read;
        throw;
    }
    std::unique_ptr<Persistent> root(read);
    if (root == nullptr) {
        throw std::runtime_error("State file holds no object");
    }
    const std::string className = root->streamableName();
    if (className != expectedClass) {
        throw std::runtime_error("State file holds a " + className + " instead of a " +
                                 expectedClass);
    }
    if (in.remaining() != 0) {
        throw std::runtime_error("State file goes on after the stored object");
    }
    // Every object must have been read before references can be judged; if this throws, `root`
    // still destroys what was read.
    in.finish();
    return root;
}

StateFileResult readStateFile(const std::string& path, const std::string& expectedClass) {
    StateFileResult result;
    FileReadResult file = readRegularFile(path);
    if (file.status == FileReadStatus::missing) {
        return result;
    }
    if (file.status != FileReadStatus::read) {
        result.status = StateFileStatus::unreadable;
        result.reason = file.reason;
        return result;
    }
    try {
        std::istringstream input(std::move(file.content));
        result.root = readStateStream(input, expectedClass);
        result.status = StateFileStatus::loaded;
        return result;
    } catch (const std::exception& e) {
        result.reason = e.what();
    } catch (...) {
        result.reason = "State file could not be read";
    }

    result.status = StateFileStatus::damaged;
    const std::string aside = asideName(path);
    if (aside.empty()) {
        result.reason += "; no free name to move it aside";
        return result;
    }
    std::error_code error;
    fs::rename(utf8Path(path), utf8Path(aside), error);
    if (error) {
        result.reason += "; not moved aside: " + error.message();
    } else {
        result.movedTo = aside;
    }
    return result;
}
