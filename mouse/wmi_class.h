#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// Status of a property read that found no value.
inline constexpr uint32_t WBEM_E_FAILED = 0x80041001;

// One management object: its properties by name. A property without a value is left out.
struct WmiObject {
    std::vector<std::pair<std::string, std::variant<std::string, uint32_t>>> properties;
};

// A connection to one management namespace, one query and a walk over its result objects.
// Calling order: constructor, query once, then next until it returns 0, reading properties
// after each next that returned 1.
class WmiClass {
  public:
    // Connects; on failure the object is simply left without a connection.
    explicit WmiClass(const std::string& namespaceText);
    WmiClass(const WmiClass&) = delete;
    WmiClass& operator=(const WmiClass&) = delete;
    virtual ~WmiClass();

    // 0 on success, 1 without a connection, WBEM_E_FAILED for a query the namespace cannot answer.
    uint32_t query(const std::string& wqlText);
    // Makes the next result object current; the number of objects obtained (0 at the end).
    uint32_t next();
    // 0 on success; WBEM_E_FAILED (leaving the variable unchanged) for a missing or null property.
    uint32_t getText(const std::string& propertyName, std::string& text);
    uint32_t getNumber(const std::string& propertyName, uint32_t& number);

  private:
    bool services = false;  // a usable connection
    bool queried = false;
    std::vector<WmiObject> enumerator;
    size_t position = 0;  // of the next object to deliver
    const WmiObject* current = nullptr;

    const std::variant<std::string, uint32_t>* find(const std::string& propertyName) const;
};
