#pragma once

#include <string>
#include <vector>

// `mousediag xml FILE [...]`: loads an XML file the way the component does and prints it.
// Returns the exit status: 0 loaded, 1 parse error, 2 usage error or nothing loaded.
int runXmlTool(const std::vector<std::string>& args);
