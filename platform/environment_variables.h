#pragma once

#include <optional>
#include <string>

// A variable of the process's environment, in UTF-8; none when it is not defined (a variable
// with an empty value is defined). On Windows this is the environment the process itself holds,
// which SetEnvironmentVariable and every C runtime in the process change, not the copy that
// the library's C runtime took at its start.
std::optional<std::string> processEnvironmentVariable(const std::string& name);
