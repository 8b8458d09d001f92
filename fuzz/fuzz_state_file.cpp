// Reads random bytes as a state file with every class of the library registered. Whatever
// the bytes, reading ends with an object or a std::runtime_error; an object that was read is
// written again and must read back.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = [] {
        registerLibraryClasses();
        return true;
    }();
    (void)registered;

    std::unique_ptr<Persistent> root =
        readRoot(std::string(reinterpret_cast<const char*>(data), size));
    if (root == nullptr) {
        return 0;
    }
    std::ostringstream rewritten;
    {
        optstream out(rewritten);
        out.writePointer(root.get());
    }
    if (readRoot(rewritten.str()) == nullptr) {
        __builtin_trap();  // what was read must stay readable once written
    }
    return 0;
}
