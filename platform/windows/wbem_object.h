#pragma once

#include "platform/windows/windows_api.h"

// After windows.h: the management interfaces.
#include <wbemidl.h>

#include <optional>

#include "platform/management_objects.h"

// The value of a property as the portable code reads it: a string (UTF-8), or an integer of at
// most 32 bits. Empty for null, empty and every other kind of value.
std::optional<ManagementValue> managementValueFrom(const VARIANT& value);

// Every non-system property of a result object that has such a value, in the object's order.
ManagementObject managementObjectFrom(IWbemClassObject& object);
