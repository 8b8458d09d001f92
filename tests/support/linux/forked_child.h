#pragma once

#include <functional>
#include <string>

// Runs `child` in a forked copy of this process; `child` ends that process itself, with status 0
// when it went well. Waits for it and fails the calling test otherwise, naming it `what`.
void runForkedChild(const std::function<void()>& child, const std::string& what);
