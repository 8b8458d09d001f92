// Reads random bytes as a state file with every class of the library registered. Whatever
// the bytes, reading ends with an object or a std::runtime_error. An object that was read is
// written, read back and written again: the second file must be the first one, byte for byte,
// so that every state the reader accepts survives any number of saves unchanged.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <sstream>
#include <string>

#include "frame/class_registrations.h"
#include "persist/ptstream.h"
#include "persist/state_file.h"

namespace {

std::unique_ptr<Persistent> readRoot(const std::string& bytes) {
    std::istringstream input(bytes);
    try {
        return readStateStream(input, "MouseTestComponent");
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::string written(const Persistent& root) {
    std::ostringstream bytes;
    optstream out(bytes);
    out.writePointer(&root);
    out.flush();
    return bytes.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        registerLibraryClasses();
        return true;
    }();
    (void)registered;

    const std::unique_ptr<Persistent> root =
        readRoot(std::string(reinterpret_cast<const char*>(data), size));
    if (root == nullptr) {
        return 0;
    }
    const std::string first = written(*root);
    const std::unique_ptr<Persistent> again = readRoot(first);
    if (again == nullptr || written(*again) != first) {
        __builtin_trap();  // a save that the next start rejects or changes
    }
    return 0;
}
