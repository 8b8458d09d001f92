#pragma once

#include <string>

enum class RegistryRoot { localMachine, currentUser };

// Whether the key can be opened with full access. Windows asks its registry; Linux has none and
// answers false for every key.
bool registryKeyExists(RegistryRoot root, const std::string& keyPath);
