// A path query and a filter taken from the input (its first two lines), run on the document
// that follows. Queries may be refused; they must not crash, and the first result of a query
// is what queryFirst answers.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "fuzz/scratch_directory.h"
#include "xml/xml_object.h"

namespace {

// Small inputs only: ".." steps can revisit elements many times over, and each visit is a
// result, so a long query on a large document is slow by nature.
constexpr size_t kInputLimit = 512;
constexpr size_t kParentStepLimit = 3;

size_t parentSteps(const std::string& path) {
    size_t steps = 0;
    for (size_t at = path.find(".."); at != std::string::npos; at = path.find("..", at + 2)) {
        ++steps;
    }
    return steps;
}

void runQuery(XmlObject& document, const std::string& path, const std::string& filter) {
    try {
        const std::vector<XmlObject*> found = document.query(path, filter);
        const XmlObject* first = document.queryFirst(path, filter);
        if (first != (found.empty() ? nullptr : found.front())) {
            __builtin_trap();
        }
        for (const XmlObject* element : found) {
            element->matchesFilter(filter);
        }
        document.valueAt(path, "default");
        document.valueAt(path + "/@" + filter, "default");
    } catch (const std::runtime_error&) {
        // A query or filter the rules refuse.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kInputLimit) {
        return 0;
    }
    std::string rest(reinterpret_cast<const char*>(data), size);
    const std::string path = nextField(rest, '\n');
    const std::string filter = nextField(rest, '\n');
    if (parentSteps(path) + parentSteps(filter) > kParentStepLimit) {
        return 0;
    }
    XmlObject document;
    try {
        document.parse(rest.c_str(), nullptr, false, false);
    } catch (const std::runtime_error&) {
        // What was read before the error is queried all the same.
    }
    runQuery(document, path, filter);
    runQuery(document, path, "");
    return 0;
}
