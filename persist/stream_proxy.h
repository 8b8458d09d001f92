#pragma once

#include <cstdint>
#include <string>

#include "persist/persistent.h"

// Stands for its owner in a stream: a reference resolved to a proxy hands out the owner.
// Not registered; holds no fields of its own in the stream.
class StreamProxy : public Persistent {
  public:
    Persistent* proxyOwner = nullptr;  // not owned

    StreamProxy() = default;
    explicit StreamProxy(Persistent* owner) : proxyOwner(owner) {}

    void stream(ptstream& s, bool writing, uint32_t version) override;
    // Copies the owner reference from another proxy; returns this, or null for another class.
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    // A new proxy without owner.
    Persistent* clone() const override;
};
