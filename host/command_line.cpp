#include "host/command_line.h"

namespace {

// CLI11 names the option first: "--lib: 1 required TEXT missing".
std::string optionWithoutValue(const CLI::ParseError& failure) {
    const std::string text = failure.what();
    const size_t colon = text.find(": ");
    if (failure.get_name() != "ArgumentMismatch" || text.rfind('-', 0) != 0 ||
        colon == std::string::npos || text.find(" missing", colon) == std::string::npos) {
        return "";
    }
    return text.substr(0, colon);
}

// "debug was given a disallowed flag override": --debug=VALUE (CLI11 names it without dashes).
std::string flagGivenAValue(const CLI::ParseError& failure) {
    const std::string text = failure.what();
    const std::string suffix = " was given a disallowed flag override";
    if (text.size() <= suffix.size() ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return "";
    }
    const std::string name = text.substr(0, text.size() - suffix.size());
    return name[0] == '-' ? name : (name.size() == 1 ? "-" : "--") + name;
}

std::string usageErrorOf(const CLI::ParseError& failure, const MissingValueTexts& missingValue) {
    if (const std::string option = optionWithoutValue(failure); !option.empty()) {
        const auto text = missingValue.find(option);
        return text != missingValue.end() ? text->second : option + " needs a value";
    }
    if (const std::string flag = flagGivenAValue(failure); !flag.empty()) {
        return flag + " takes no value";
    }
    return failure.what();
}

}  // namespace

void prepareCommandLine(CLI::App& app) {
    app.set_help_flag();
    app.set_version_flag();
    // A path such as /tmp/x is a path, on Windows too.
    app.allow_windows_style_options(false);
    // Unknown options are left over and named in mousediag's words.
    app.allow_extras();
    // A flag takes no value (--debug=1 is refused); an option given twice keeps the last.
    app.option_defaults()->disable_flag_override()->multi_option_policy(
        CLI::MultiOptionPolicy::TakeLast);
}

bool readCommandLine(CLI::App& app, const std::vector<std::string>& args,
                     const std::string& unknownOption, const MissingValueTexts& missingValue,
                     std::string& error) {
    // CLI11 takes the words last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& failure) {
        error = usageErrorOf(failure, missingValue);
        return false;
    }
    for (const std::string& word : app.remaining()) {
        if (word != "--") {
            error = unknownOption + " " + word;
            return false;
        }
    }
    return true;
}
