#pragma once

// State files as the library writes them, and the configuration that names one.

#include <string>

#include "support/stream_bytes.h"

inline std::string freshComponentFile(const std::string& componentName) {
    return Bytes().u8(3).u32(0).text("MouseTestComponent").u32(0).u64(0).text(componentName).data;
}

// A component with one pointing device without tests.
inline std::string componentWithDeviceFile(const std::string& componentName) {
    Bytes b;
    b.u8(3).u32(0).text("MouseTestComponent").u32(0).u64(1);
    b.u8(3).u32(1).text("MouseDevice").u32(0);
    b.text("mouse0").u8(0).text("PS/2 Compatible Mouse").text("PS/2").u64(0).u64(0).u64(0);
    b.text("12").text("").text("mouse").text("PS/2 Compatible Mouse").text("").text("");
    b.u32(0).text("").text("100").text("").text("");
    b.text(componentName);
    return b.data;
}

inline std::string config(const std::string& component, bool debug = false) {
    return "<config persistentFilename=\"state.bin\" component=\"" + component + "\"" +
           (debug ? " debugEnabled=\"1\"" : "") + "/>";
}
