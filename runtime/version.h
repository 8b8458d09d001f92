#pragma once

// The diagnostics version of this build, as getDiagVersion and the failure file report it.
inline constexpr const char* kDiagVersion = DURIZER_PROJECT_VERSION ".4614A (x86_64)";
