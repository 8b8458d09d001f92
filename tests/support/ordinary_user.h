#pragma once

#include <functional>

// Runs `body` where file permissions hold against the caller: in this process when it is not
// root, else in a forked child that has become the user nobody (files and directories the body
// uses must be open to that user). Failures inside the child fail the calling test. Windows
// has no user to change to: there `body` runs in this process, and cases that need rights
// enforced are left out of the Windows build or skip themselves.
void asOrdinaryUser(const std::function<void()>& body);
