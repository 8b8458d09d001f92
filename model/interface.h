#pragma once

#include <cstdint>
#include <string>

#include "persist/persistent.h"

// One connection of a device (or, as a property entry, one extra name/caption/value triple).
class Interface : public Persistent {
  public:
    // Values of role; any other value is kept and written without a role attribute.
    static constexpr int32_t kParentRole = 0;
    static constexpr int32_t kChildRole = 1;
    static constexpr int32_t kSiblingRole = 2;

    std::string name;
    std::string caption;
    std::string description;
    int32_t role = kParentRole;

    Interface();
    Interface(std::string name, std::string caption, std::string description, int32_t role);
    Interface(const Interface& other) = default;
    Interface& operator=(const Interface& other) = default;
    ~Interface() override;

    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    const std::string& getName() const { return name; }
    const std::string& getCaption() const { return caption; }
    const std::string& getDescription() const { return description; }
};
