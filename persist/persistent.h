#pragma once

#include <cstdint>
#include <string>

class ptstream;

// Base of every object that can be saved to a persistence stream and rebuilt from it.
// Derived classes keep these six virtual slots first, in this order.
class Persistent {
  public:
    virtual ~Persistent() = default;
    virtual uint32_t streamVersion() const { return 0; }
    // Writes (writing == true) or reads this object's own fields; calls the direct base first.
    virtual void stream(ptstream& s, bool writing, uint32_t version) = 0;
    // Becomes a copy of `other` when it has this object's dynamic class and is another object.
    virtual Persistent* assign(const Persistent& other) = 0;
    virtual std::string streamableName() const = 0;
    virtual Persistent* clone() const = 0;
};
