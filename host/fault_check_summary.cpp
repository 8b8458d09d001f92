#include "host/fault_check_summary.h"

#include <cstdlib>

#include "xml/xml_object.h"

namespace {

std::string figure(const XmlObject& check, const char* name) {
    return check.getAttribute(name);
}

// "1 release", "2 releases".
std::string counted(const std::string& number, const char* one, const char* many) {
    return number + " " + (number == "1" ? one : many);
}

std::string clicksLine(const XmlObject& check) {
    std::string line = figure(check, "received") + " of " + figure(check, "asked") +
                       " clicks received, " + figure(check, "bounced") + " bounced";
    if (!figure(check, "fastestRepeatMs").empty()) {
        line += ", fastest repeat " + figure(check, "fastestRepeatMs") + " ms";
    }
    return line;
}

std::string holdLine(const XmlObject& check) {
    std::string line = "a hold of " + figure(check, "seconds") + " s, " +
                       counted(figure(check, "releases"), "release", "releases") + ", " +
                       figure(check, "spuriousReleases") + " by the switch itself";
    if (!figure(check, "shortestReleaseMs").empty()) {
        line += ", shortest release " + figure(check, "shortestReleaseMs") + " ms";
    }
    return line;
}

std::string wheelLine(const XmlObject& check) {
    return figure(check, "downSteps") + " of " + figure(check, "asked") + " steps down, " +
           figure(check, "upSteps") + " of " + figure(check, "asked") + " up, " +
           figure(check, "reversed") + " reversed";
}

std::string checkLine(const XmlObject& check) {
    const std::string name = figure(check, "name");
    const std::string button = figure(check, "button");
    std::string what = button.empty() ? name : button + " button " + name;
    std::string figures;
    if (name == "clicks") {
        figures = clicksLine(check);
    } else if (name == "hold") {
        figures = holdLine(check);
    } else if (name == "buttons") {
        what = button + " button";
        figures = figure(check, "pressed") == "1" ? "pressed" : "not pressed";
    } else if (name == "wheel") {
        figures = wheelLine(check);
    }
    return "mousediag: " + what + ": " + figure(check, "result") +
           (figures.empty() ? "" : ", " + figures) + "\n";
}

int bitsOf(long mask) {
    int count = 0;
    for (long bit : {1L, 2L, 4L}) {
        count += (mask & bit) != 0;
    }
    return count;
}

}  // namespace

std::string faultCheckSummary(const XmlObject& result) {
    std::string lines;
    for (const XmlObject* checks : result.childrenNamed("faultChecks")) {
        for (const XmlObject* check : checks->childrenNamed("check")) {
            lines += checkLine(*check);
        }
    }
    return lines;
}

int faultCheckSteps(const std::string& clicks, const std::string& hold, const std::string& buttons,
                    const std::string& wheel) {
    auto asked = [](const std::string& value) { return std::atol(value.c_str()) > 0; };
    return (asked(clicks) ? 2 : 0) + (asked(hold) ? 2 : 0) + bitsOf(std::atol(buttons.c_str())) +
           (asked(wheel) ? 1 : 0);
}
