#include "persist/class_registry.h"

#include <map>

namespace {

// Built by the first registration, whatever order the registering code runs in.
std::map<std::string, Builder>& registry() {
    static std::map<std::string, Builder> table;  // std::string orders byte-wise
    return table;
}

}  // namespace

void registerClass(const std::string& name, Builder builder) {
    if (builder != nullptr) {
        registry().try_emplace(name, builder);
    }
}

Builder findBuilder(const std::string& name) {
    const std::map<std::string, Builder>& table = registry();
    const auto found = table.find(name);
    return found == table.end() ? nullptr : found->second;
}
