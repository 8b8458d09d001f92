#pragma once

#include <cstddef>
#include <string>

#include "host/options.h"

class XmlObject;

// The fault checks of a testResult (its faultChecks element) in plain words, one line per
// check ("mousediag: left button clicks: passed, 5 of 5 received, ..."); empty when the
// result has none.
std::string faultCheckSummary(const XmlObject& result);

// How many steps with a window time of their own the run options ask for after the panes.
int faultCheckSteps(const HostCommand& command);

// The try's events of a testResult (its faultChecks' eventLog) as CSV: a header line, then
// one line per event; `count` and `leftOut` are set from the log. Empty when there is none.
std::string eventLogCsv(const XmlObject& result, size_t& count, std::string& leftOut);
