#pragma once

#include <string>

#include "host/options.h"

// `mousediag state FILE`: the devices and tests a state file holds, as id shows them.
// Returns the exit status: 0 shown, 1 a damaged file, 2 a file that cannot be read.
int showStateFile(const std::string& path, ReplyFormat format);
