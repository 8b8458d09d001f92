#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/management_objects.h"

using WmiObject = ManagementObject;

// A connection to one management namespace, one query and a walk over its result objects.
// Calling order: constructor, query once, then next until it returns 0, reading properties
// after each next that returned 1. Create and destroy it on the same thread.
class WmiClass {
  public:
    // Connects; on failure the object is simply left without a connection.
    explicit WmiClass(const std::string& namespaceText);
    // Over a given connection (null: none), for tests.
    explicit WmiClass(std::unique_ptr<ManagementConnection> connection);
    WmiClass(const WmiClass&) = delete;
    WmiClass& operator=(const WmiClass&) = delete;
    virtual ~WmiClass();

    // 0 on success, 1 without a connection, otherwise the failure status of the query.
    uint32_t query(const std::string& wqlText);
    // Makes the next result object current; the number of objects obtained (0 at the end).
    uint32_t next();
    // 0 on success; kManagementFailed (leaving the variable unchanged) for a missing or null
    // property, and for a text read as a number. A number read as text gives its decimal form.
    uint32_t getText(const std::string& propertyName, std::string& text);
    uint32_t getNumber(const std::string& propertyName, uint32_t& number);

  private:
    std::unique_ptr<ManagementConnection> services;  // null: no connection
    bool queried = false;
    std::vector<WmiObject> enumerator;
    size_t position = 0;  // of the next object to deliver
    const WmiObject* current = nullptr;

    const ManagementValue* find(const std::string& propertyName) const;
};
