#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

// The machine's management objects (the classes of the Windows management interface), read
// through one connection to a namespace. Windows asks its management service; Linux answers
// only the class of pointing devices (platform/pointing_device_class.h) from sysfs, and has no
// connection to any other namespace and no answer to any other query.

// Status of a query or property read that found no value.
inline constexpr uint32_t kManagementFailed = 0x80041001;  // WBEM_E_FAILED

using ManagementValue = std::variant<std::string, uint32_t>;

// One object: its properties by name. A property without a value (missing, null, or of a kind
// that is neither text nor a 32-bit number) is left out.
struct ManagementObject {
    std::vector<std::pair<std::string, ManagementValue>> properties;
};

class ManagementConnection {
  public:
    virtual ~ManagementConnection() = default;
    // Runs a WQL query; 0 and every result object, or the query's failure status.
    virtual uint32_t query(const std::string& wqlText, std::vector<ManagementObject>& objects) = 0;
};

// A connection to the namespace, or null when none could be made. The connection belongs to
// the calling thread and is destroyed there.
std::unique_ptr<ManagementConnection> connectManagement(const std::string& namespaceText);
