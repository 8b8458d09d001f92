#pragma once

#include <string>

// Makes the file's written bytes durable (they survive a crash of the system); false when the
// file cannot be opened or synchronised.
bool syncFileToStorage(const std::string& path);
