#pragma once

#include <memory>
#include <string>

#include "platform/management_objects.h"

// A saved answer of the management service, so that a machine's devices can be examined (and
// the tests can give every build the same devices). The file holds one query and its objects:
//   <wmiAnswer query="select * from Win32_PointingDevice">
//     <object>
//       <property name="Caption" text="PS/2 Compatible Mouse"/>
//       <property name="DeviceInterface" number="4"/>
//     </object>
//   </wmiAnswer>
// Other queries fail. Null when the file cannot be read or parsed (the debug log says why).
std::unique_ptr<ManagementConnection> recordedWmiAnswer(const std::string& path);

// The variable naming such a file; when it is set, it replaces the system's answer, on every
// platform (the debug log says so), and a file that fails gives no devices.
inline constexpr const char* kWmiAnswerVariable = "DURIZER_WMI_ANSWER";
