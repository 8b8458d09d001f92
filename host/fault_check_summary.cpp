/*
 * Turns the XML result of the fault checks into text for the host: one "mousediag:" line per
 * check, and the first event log as CSV. Each check element passes through checkLine, which picks
 * a line builder by the check's name, and the builders read attributes as text and join them
 * without converting or validating numbers. The step count is separate: it is worked out from the
 * command's options alone, without a result. Nothing here keeps state between calls.
 */
#include "host/fault_check_summary.h"

#include <cstdlib>
#include <vector>

#include "xml/xml_object.h"

namespace {

// Figures stay text throughout. The line builders take an empty one to mean that there is nothing
// to report and leave out its phrase or choose another wording.
std::string figure(const XmlObject& check, const char* name) {
    return check.getAttribute(name);
}

// "1 release", "2 releases".
std::string counted(const std::string& number, const char* one, const char* many) {
    // The comparison is on the text, so only exactly "1" takes the singular; "0" and an empty
    // number take the plural.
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

std::string cornersLine(const XmlObject& check) {
    std::string line = figure(check, "reached") + " of 5 targets reached";
    // The axis and jump phrases are independent: either, both or neither may follow the target
    // count.
    if (!figure(check, "deadAxis").empty()) {
        line += ", the " + figure(check, "deadAxis") + " axis dead";
    }
    if (!figure(check, "largestJump").empty()) {
        line += ", largest jump " + figure(check, "largestJump") + " px";
    }
    return line;
}

std::string stillLine(const XmlObject& check) {
    return counted(figure(check, "reports"), "motion report", "motion reports") + " (" +
           figure(check, "counts") + " counts) while the mouse was left alone for " +
           figure(check, "seconds") + " s";
}

std::string reportRateLine(const XmlObject& check) {
    // Without a rate the interval, nearest rate and dropouts are not mentioned either; only the
    // number of reports is given.
    if (figure(check, "ratePerSecond").empty()) {
        return counted(figure(check, "reports"), "motion report", "motion reports") +
               ", too few to measure";
    }
    return figure(check, "ratePerSecond") + " reports per second (median interval " +
           figure(check, "medianIntervalMs") + " ms), nearest standard rate " +
           figure(check, "nearestRate") + ", " +
           counted(figure(check, "dropouts"), "dropout", "dropouts");
}

std::string deviceFigures(const XmlObject& device) {
    return counted(figure(device, "presses"), "press", "presses") + ", " +
           counted(figure(device, "motionReports"), "motion report", "motion reports");
}

std::string sourceLine(const XmlObject& check) {
    const std::string device = figure(check, "device");
    std::string line = "the device under test" + (device.empty() ? "" : " (" + device + ")") +
                       " sent " + deviceFigures(check);
    // Each further device adds its own clause with the same two counts, so the line grows with the
    // number of "other" children.
    for (const XmlObject* other : check.childrenNamed("other")) {
        line += "; ignored " + figure(*other, "name") + ": " + deviceFigures(*other);
    }
    return line;
}

std::string checkLine(const XmlObject& check) {
    const std::string name = figure(check, "name");
    const std::string button = figure(check, "button");
    // A check tied to a button is named after it: button "left" and name "clicks" give "left
    // button clicks".
    std::string what = button.empty() ? name : button + " button " + name;
    std::string figures;
    if (name == "clicks") {
        figures = clicksLine(check);
    } else if (name == "hold") {
        figures = holdLine(check);
    } else if (name == "buttons") {
        // Replaces the general form, which would read "left button buttons".
        what = button + " button";
        figures = figure(check, "pressed") == "1" ? "pressed" : "not pressed";
    } else if (name == "wheel") {
        figures = wheelLine(check);
    } else if (name == "corners") {
        figures = cornersLine(check);
    } else if (name == "still") {
        figures = stillLine(check);
    } else if (name == "reportRate") {
        what = "report rate";
        figures = reportRateLine(check);
    } else if (name == "source") {
        figures = sourceLine(check);
    }
    // A name that matches no branch still gets its line; with no figures it ends after the result.
    return "mousediag: " + what + ": " + figure(check, "result") +
           (figures.empty() ? "" : ", " + figures) + "\n";
}

// A CSV field, quoted when it holds a comma, a quote or a line end (a device's name may).
std::string csvField(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted field is doubled, so a"b is written as "a""b".
        quoted += c == '"' ? "\"\"" : std::string(1, c);
    }
    return quoted + "\"";
}

// Counts the lowest three bits only: 5 gives 2, 7 gives 3 and 8 gives 0.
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

// Options held as text count when atol reads a number above zero, so empty or non-numeric text
// adds nothing. Clicks "10", buttons "5" and corners give 2 + 2 + 1 = 5 steps.
int faultCheckSteps(const HostCommand& command) {
    auto asked = [](const std::string& value) { return std::atol(value.c_str()) > 0; };
    return (asked(command.clicks) ? 2 : 0) + (asked(command.hold) ? 2 : 0) +
           bitsOf(std::atol(command.buttons.c_str())) + (asked(command.wheel) ? 1 : 0) +
           (command.corners ? 1 : 0) + (asked(command.still) ? 1 : 0) +
           (command.reportRate ? 1 : 0);
}

// Returns at the first event log found. Without one the result is empty, and `count` and `leftOut`
// keep the caller's values; a log without events gives the header line alone and a count of 0.
std::string eventLogCsv(const XmlObject& result, size_t& count, std::string& leftOut) {
    // The order must match the header line written below, since values are placed by position.
    static const char* const kColumns[] = {"t",  "source", "kind", "button", "step",
                                           "dx", "dy",     "x",    "y"};
    for (const XmlObject* checks : result.childrenNamed("faultChecks")) {
        for (const XmlObject* log : checks->childrenNamed("eventLog")) {
            std::string csv = "t,source,kind,button,step,dx,dy,x,y\n";
            const std::vector<const XmlObject*> events = log->childrenNamed("event");
            for (const XmlObject* event : events) {
                std::string line;
                for (const char* column : kColumns) {
                    // The column is tested as well as the empty line: after an empty "t" the line
                    // is still empty, and without its comma the later values would shift one
                    // column left.
                    line += (line.empty() && column == kColumns[0] ? "" : ",") +
                            csvField(event->getAttribute(column));
                }
                csv += line + "\n";
            }
            count = events.size();
            leftOut = log->getAttribute("leftOut");
            return csv;
        }
    }
    return "";
}
