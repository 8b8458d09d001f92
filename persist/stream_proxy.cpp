/*
 * Implements a placeholder object that writes no fields and carries only a borrowed owner pointer.
 */
#include "persist/stream_proxy.h"

#include <typeinfo>

void StreamProxy::stream(ptstream& /*s*/, bool /*writing*/, uint32_t /*version*/) {}

Persistent* StreamProxy::assign(const Persistent& other) {
    // The dynamic types must match exactly, which makes the static_cast below valid.
    if (typeid(other) != typeid(*this)) {
        return nullptr;
    }
    if (&other != this) {
        proxyOwner = static_cast<const StreamProxy&>(other).proxyOwner;
    }
    return this;
}

std::string StreamProxy::streamableName() const {
    return "StreamProxy";
}

Persistent* StreamProxy::clone() const {
    return new StreamProxy;
}
