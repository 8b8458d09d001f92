/*
 * Moves a connection's three texts and its role through a stream in one fixed order, and copies
 * such an entry for callers that hold it only as a Persistent.
 */
#include "model/interface.h"

#include <typeinfo>
#include <utility>

#include "persist/ptstream.h"

Interface::Interface() = default;

Interface::Interface(std::string name, std::string caption, std::string description, int32_t role)
    : name(std::move(name)),
      caption(std::move(caption)),
      description(std::move(description)),
      role(role) {}

Interface::~Interface() = default;

void Interface::stream(ptstream& s, bool writing, uint32_t /*version*/) {
    streamText(s, writing, name);
    streamText(s, writing, caption);
    streamText(s, writing, description);
    streamInt32(s, writing, role);
}

Persistent* Interface::assign(const Persistent& other) {
    // Requiring the exact same type prevents a sliced copy; on a mismatch the object silently
    // stays unchanged.
    if (&other != this && typeid(other) == typeid(*this)) {
        *this = static_cast<const Interface&>(other);
    }
    return this;
}

std::string Interface::streamableName() const {
    return "Interface";
}

Persistent* Interface::clone() const {
    // The caller owns the new object.
    return new Interface(*this);
}
