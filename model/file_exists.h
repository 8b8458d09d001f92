#pragma once

#include <string>

// True when a regular file at the path can be opened for reading.
bool fileExists(const std::string& path);
