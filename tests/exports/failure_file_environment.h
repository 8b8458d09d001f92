#pragma once

// The setting in which the library writes its failure version file (a factory line on the boot
// CD), and what the file holds.

#include <string>

#include "host/system.h"
#include "library_host.h"

// A text file: its line end is the platform's.
#ifdef _WIN32
inline const char* const kFailureText = "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>\r\n";
#else
inline const char* const kFailureText = "<diagVersion>9.3.0.4614A (x86_64)</diagVersion>\n";
#endif

// A factory line (diagconfig.xml) and the boot CD (KESTRIX_CD), each when asked for.
inline void setEnvironment(bool factory, bool bootCd) {
    if (factory) {
        writeFile("diagconfig.xml", "<diagconfig><factory/></diagconfig>");
    }
    if (bootCd) {
        setEnvironmentVariable("KESTRIX_CD", "1");
    } else {
        setEnvironmentVariable("KESTRIX_CD", nullptr);
    }
}
