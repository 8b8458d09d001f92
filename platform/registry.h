#pragma once

#include <string>

enum class RegistryRoot { localMachine, currentUser };

// Whether the key can be opened with full access.
bool registryKeyExists(RegistryRoot root, const std::string& keyPath);
