#pragma once

#include <string>

#include "model/device.h"

// A name-only device: the key with which the device set is searched. Never stored in it.
class SearchDevice : public Device {
  public:
    SearchDevice();
    explicit SearchDevice(const std::string& name);
    SearchDevice(const SearchDevice& other) = default;

    // Streams nothing at all, not even the Device fields.
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;
    void describe(XmlObject& deviceElement, bool catalogOnly) override;
};
