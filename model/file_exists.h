#pragma once

#include <string>

// True when the file can be opened for reading.
bool fileExists(const std::string& path);
