#pragma once

#include <cstdint>

// The management class of pointing devices, as the discovery asks for it and as each backend
// answers it (Windows through its management service, Linux from the input nodes of sysfs).

inline constexpr const char* kPointingDeviceNamespace = "\\\\.\\root\\cimv2";
inline constexpr const char* kPointingDeviceQuery = "select * from Win32_PointingDevice";

// Values of the class's PointingType property.
inline constexpr uint32_t kPointingTypeOther = 1;
inline constexpr uint32_t kPointingTypeUnknown = 2;
inline constexpr uint32_t kPointingTypeMouse = 3;
inline constexpr uint32_t kPointingTypeTrackBall = 4;
inline constexpr uint32_t kPointingTypeTrackPoint = 5;
inline constexpr uint32_t kPointingTypeGlidePoint = 6;
inline constexpr uint32_t kPointingTypeTouchPad = 7;
inline constexpr uint32_t kPointingTypeTouchScreen = 8;
inline constexpr uint32_t kPointingTypeOpticalMouse = 9;

// Values of the class's Handedness property.
inline constexpr uint32_t kHandednessNotApplicable = 1;
inline constexpr uint32_t kHandednessRight = 2;
inline constexpr uint32_t kHandednessLeft = 3;

// Values of the class's DeviceInterface property.
inline constexpr uint32_t kDeviceInterfaceOther = 1;
inline constexpr uint32_t kDeviceInterfaceSerial = 3;
inline constexpr uint32_t kDeviceInterfacePs2 = 4;
inline constexpr uint32_t kDeviceInterfaceInfrared = 5;
inline constexpr uint32_t kDeviceInterfaceHil = 6;
inline constexpr uint32_t kDeviceInterfaceBusMouse = 7;
inline constexpr uint32_t kDeviceInterfaceAdb = 8;
inline constexpr uint32_t kDeviceInterfaceBusMouseDb9 = 160;
inline constexpr uint32_t kDeviceInterfaceBusMouseMicroDin = 161;
inline constexpr uint32_t kDeviceInterfaceUsb = 162;
