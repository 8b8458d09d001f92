#pragma once

#include <string>

// The name of this machine (the management objects' SystemName); empty when unknown. Callable
// from any thread.
std::string hostName();
