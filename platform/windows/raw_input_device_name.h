#pragma once

#include <string>

// The device instance id that a raw-input device name stands for: the name
// "\\?\HID#VID_046D&PID_C077#7&2a2b3c4d&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}" (from
// GetRawInputDeviceInfo with RIDI_DEVICENAME) is the interface of the instance
// "HID\VID_046D&PID_C077\7&2a2b3c4d&0&0000", the PNPDeviceID the management service gives.
// Empty for a name of no such form.
std::string instanceIdOfRawInputName(const std::string& rawName);

// Whether two instance ids name the same device: they compare without regard to ASCII case.
bool sameInstanceId(const std::string& a, const std::string& b);
