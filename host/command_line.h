#pragma once

#include <map>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

// mousediag's command lines are read with CLI11, in mousediag's own words: its --help text,
// its messages and its exit statuses.

// Before the options are added: help and version are mousediag's own, a flag takes no value,
// the last of an option given twice counts, and unknown options are left over for
// readCommandLine to name.
void prepareCommandLine(CLI::App& app);

// What to say when an option's value is missing; options not named get "NAME needs a value".
using MissingValueTexts = std::map<std::string, std::string>;

// Reads `args` (in the order given) into `app`; false with `error` set for a usage error.
// `unknownOption` starts the message for an option that `app` does not know ("unknown
// option"); `--` ends the options and is not one.
bool readCommandLine(CLI::App& app, const std::vector<std::string>& args,
                     const std::string& unknownOption, const MissingValueTexts& missingValue,
                     std::string& error);
