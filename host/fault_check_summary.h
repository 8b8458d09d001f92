#pragma once

#include <string>

class XmlObject;

// The fault checks of a testResult (its faultChecks element) in plain words, one line per
// check ("mousediag: left button clicks: passed, 5 of 5 received, ..."); empty when the
// result has none.
std::string faultCheckSummary(const XmlObject& result);

// How many steps with a window time of their own the run options ask for after the panes.
int faultCheckSteps(const std::string& clicks, const std::string& hold, const std::string& buttons,
                    const std::string& wheel);
