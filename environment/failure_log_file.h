#pragma once

#include <string>

// Writes "./NAME.failure.version" with the diagnostics version, only in the factory boot-CD
// environment, only for a NAME that contains ".so", and never over an existing file. Names
// that could leave the current directory ("/", "\", "..") or that Windows cannot store
// (platform/file_name_rules.h), on every platform, write nothing and are logged. Never throws.
void writeFailureLogFile(const std::string& componentName);
