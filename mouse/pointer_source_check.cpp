/*
 * Keeps a tally for each source of reports and tells the device under test from the others. named
 * matches a source and marks it, counts tallies a report and answers by that mark whether it comes
 * from the device, and the const methods turn the tallies into the notice, the check and its
 * failure text. Both entry points find their tally by the source's number, so a source may be
 * named again without losing its counts.
 */
#include "mouse/pointer_source_check.h"

#include <utility>

#include "mouse/fault_check_texts.h"
#include "text/format_text.h"
#include "text/translator.h"

namespace {

constexpr const char* kNoInput = "no input from the device under test";
constexpr unsigned int kNoInputCode = 0x72017;

constexpr FormatArgument kText = FormatArgument::text;
constexpr FormatArgument kNumber = FormatArgument::decimalNumber;

// A device the system gave no name.
std::string shownName(const std::string& name) {
    return name.empty() ? translate("an unnamed device") : name;
}

}  // namespace

PointerSourceCheck::PointerSourceCheck(std::unique_ptr<PointerDeviceMatch> match)
    : match(std::move(match)) {}

// Creates the tally on first sight of a number. The reference holds only until the next new
// source, because the vector may move its elements when it grows.
PointerSourceCheck::Source& PointerSourceCheck::sourceOf(int number) {
    for (Source& source : sources) {
        if (source.number == number) {
            return source;
        }
    }
    Source source;
    source.number = number;
    sources.push_back(std::move(source));
    return sources.back();
}

void PointerSourceCheck::named(int number, const PointerSourceName& name) {
    Source& source = sourceOf(number);
    source.name = name.name;
    // Without a match no source is taken for the device under test.
    source.deviceUnderTest = match != nullptr && match->isDevice(name);
}

bool PointerSourceCheck::counts(const PointerInputEvent& event) {
    Source& source = sourceOf(event.source);
    // Every kind raises reports, but only presses and motion have a count of their own. A wheel
    // step or a release is thus enough for deviceSentInput.
    ++source.reports;
    source.presses += event.kind == PointerInputKind::press ? 1 : 0;
    source.motionReports += event.kind == PointerInputKind::motion ? 1 : 0;
    if (!source.deviceUnderTest) {
        // An index rather than a pointer, so that it stays right when the vector grows.
        latestOther = static_cast<int>(&source - sources.data());
    }
    return source.deviceUnderTest;
}

bool PointerSourceCheck::deviceSentInput() const {
    for (const Source& source : sources) {
        if (source.deviceUnderTest && source.reports > 0) {
            return true;
        }
    }
    return false;
}

std::string PointerSourceCheck::notice() const {
    // A negative index means no other source has reported, and the notice is empty. Otherwise it
    // names the latest one, not all of them.
    if (latestOther < 0) {
        return "";
    }
    return formatText(translatedFormat("Input from another device: %s is ignored", kText).c_str(),
                      shownName(sources[latestOther].name).c_str());
}

// The name of the device under test as its reports carry it, or as it should.
std::string PointerSourceCheck::deviceName() const {
    // The first marked source gives the name. Before one is known the expected name stands in, and
    // without a match the result is empty.
    for (const Source& source : sources) {
        if (source.deviceUnderTest) {
            return source.name;
        }
    }
    return match != nullptr ? match->expectedName() : "";
}

std::string PointerSourceCheck::otherNames() const {
    std::string names;
    for (const Source& source : sources) {
        // A source that was named but stayed silent is left out, as the text tells where input
        // came from.
        if (!source.deviceUnderTest && source.reports > 0) {
            names += (names.empty() ? "" : ", ") + shownName(source.name);
        }
    }
    return names.empty() ? translate("no other device") : names;
}

FaultCheck PointerSourceCheck::check(bool ran) const {
    FaultCheck check;
    check.name = "source";
    int presses = 0;
    int motionReports = 0;
    // The device may report through several sources, whose counts are added up. Each other source
    // that reported becomes a child with its own figures: two device sources with 2 and 3 presses
    // give presses 5.
    for (const Source& source : sources) {
        if (source.deviceUnderTest) {
            presses += source.presses;
            motionReports += source.motionReports;
        } else if (source.reports > 0) {
            check.children.push_back({"other",
                                      {{"name", source.name},
                                       {"presses", std::to_string(source.presses)},
                                       {"motionReports", std::to_string(source.motionReports)}}});
        }
    }
    check.figures = {{"device", deviceName()},
                     {"presses", std::to_string(presses)},
                     {"motionReports", std::to_string(motionReports)}};
    // The lines are joined without a final newline; whoever prints outputLine ends it.
    for (const std::string& line : outputLines(ran)) {
        check.outputLine += (check.outputLine.empty() ? "" : "\n") + line;
    }
    check.passed = true;
    // A window that did not run fails the check in the same way as a silent device.
    if (!ran || !deviceSentInput()) {
        failCheck(check, kNoInput, noInputDetail());
    }
    return check;
}

std::vector<std::string> PointerSourceCheck::outputLines(bool ran) const {
    if (!ran) {
        return {translate("source: not run")};
    }
    std::vector<std::string> lines;
    const std::string name = deviceName();
    const std::string device = name.empty() ? translate("the device under test") : name;
    // A silent device gets this line, and the ignored sources still follow below.
    if (!deviceSentInput()) {
        lines.push_back(formatText(translatedFormat("source: %s sent no input", kText).c_str(),
                                   device.c_str()));
    }
    for (const Source& source : sources) {
        // This also skips the silent device, which would otherwise show up a second time with zero
        // counts.
        if (source.reports == 0) {
            continue;
        }
        const char* format = source.deviceUnderTest ? "source: %s, %d presses, %d motion reports"
                                                    : "ignored: %s, %d presses, %d motion reports";
        lines.push_back(formatText(
            translatedFormat(format, std::vector<FormatArgument>{kText, kNumber, kNumber}).c_str(),
            shownName(source.name).c_str(), source.presses, source.motionReports));
    }
    return lines;
}

// The names of the other sources go into the text to show which device was used instead; with
// none, otherNames supplies a phrase, so the place is not left blank.
std::string PointerSourceCheck::noInputDetail() const {
    return formatText(
        translatedFormat("the device under test sent no input; input came from: "
                         "%s, errorCode=%x",
                         std::vector<FormatArgument>{kText, FormatArgument::hexNumber})
            .c_str(),
        otherNames().c_str(), kNoInputCode);
}
