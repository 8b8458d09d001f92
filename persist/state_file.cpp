#include "persist/state_file.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "persist/ptstream.h"
#include "platform/file_sync.h"

namespace fs = std::filesystem;

namespace {

// The first free name of NAME.damaged, NAME.damaged.1, NAME.damaged.2, ...
std::string asideName(const std::string& path) {
    const std::string base = path + ".damaged";
    std::error_code error;
    if (!fs::exists(base, error) && !error) {
        return base;
    }
    for (unsigned n = 1; n < 100000; ++n) {
        std::string candidate = base + "." + std::to_string(n);
        if (!fs::exists(candidate, error) && !error) {
            return candidate;
        }
    }
    return {};
}

}  // namespace

bool writeStateFile(const std::string& path, const Persistent* root) {
    const std::string temporary = path + ".tmp";
    bool written = false;
    {
        optstream out(temporary);
        if (!out.isOpen()) {
            return false;
        }
        try {
            out.writePointer(root);
            written = out.close();
        } catch (...) {
            written = false;
        }
    }
    std::error_code error;
    // The old state is replaced only by a new one that is on the storage already.
    written = written && syncFileToStorage(temporary);
    if (written) {
        fs::rename(temporary, path, error);
        written = !error;
    }
    if (!written) {
        fs::remove(temporary, error);
    }
    return written;
}

bool writeStateFile(const std::string& path, const Persistent& root) {
    return writeStateFile(path, &root);
}

std::unique_ptr<Persistent> readStateStream(std::istream& input, const std::string& expectedClass) {
    iptstream in(input);
    if (!in.isOpen()) {
        throw std::runtime_error("State file could not be read");
    }
    Persistent* read = nullptr;
    try {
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
    in.finish();
    return root;
}

StateFileResult readStateFile(const std::string& path, const std::string& expectedClass) {
    StateFileResult result;
    std::error_code error;
    if (fs::is_directory(path, error)) {
        return result;
    }
    {
        std::ifstream file(path, std::ios::in | std::ios::binary);
        if (!file.is_open()) {
            return result;
        }
        try {
            result.root = readStateStream(file, expectedClass);
            result.status = StateFileStatus::loaded;
            return result;
        } catch (const std::exception& e) {
            result.reason = e.what();
        } catch (...) {
            result.reason = "State file could not be read";
        }
    }  // closed before it is renamed

    result.status = StateFileStatus::damaged;
    const std::string aside = asideName(path);
    if (aside.empty()) {
        result.reason += "; no free name to move it aside";
        return result;
    }
    fs::rename(path, aside, error);
    if (error) {
        result.reason += "; not moved aside: " + error.message();
    } else {
        result.movedTo = aside;
    }
    return result;
}
