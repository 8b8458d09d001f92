#pragma once

// The diagnostics version of this build, as getDiagVersion and the failure file report it.
inline constexpr const char* kDiagVersion = "9.3.0.4614A (x86_64)";
