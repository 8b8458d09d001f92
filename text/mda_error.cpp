/*
 * Renders reported failures as XML elements. The base class makes the element from caption and
 * detail; the error class calls that rendering first, then renames the element and adds time,
 * code, seed and repair action. toXmlText() goes through the virtual toXml(), so a subclass that
 * overrides it decides what is serialized. Captions stay English in the objects and are translated
 * only while rendering, so the language in force at that moment counts.
 */
#include "text/mda_error.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <utility>

#include "runtime/text_compare.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

// The C runtime's fixed 24-character time form, built by hand so that the weekday and month
// names stay English whatever the locale.
std::string fixedTimeText() {
    static const char* const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(nullptr);
    std::tm brokenDown{};
    {
        // localtime fills one buffer for the whole process; errors are built on any thread.
        static std::mutex localTimeMutex;
        const std::lock_guard<std::mutex> guard(localTimeMutex);
        const std::tm* shared = std::localtime(&now);
        // With no local time the result is empty, and toXml() then still writes the time
        // attribute, with an empty value.
        if (shared == nullptr) {
            return "";
        }
        // Copied while the lock is held: once it is released, another thread's call may overwrite
        // the shared buffer.
        brokenDown = *shared;
    }
    const std::tm* local = &brokenDown;
    // A field out of range falls back to index 0, which keeps the lookups inside the name tables.
    const int weekday = local->tm_wday >= 0 && local->tm_wday < 7 ? local->tm_wday : 0;
    const int month = local->tm_mon >= 0 && local->tm_mon < 12 ? local->tm_mon : 0;
    char text[64];
    // Day and clock fields are padded with zeros to keep the length fixed: tm_mday 5, tm_hour 9
    // and tm_year 120 give "05 09:" and "2020".
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04d\n", kWeekdays[weekday],
                  kMonths[month], local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec,
                  local->tm_year + 1900);
    return trim(text);
}

}  // namespace

MdaWarning::MdaWarning(std::string caption, std::string detail)
    : caption(std::move(caption)), detail(std::move(detail)) {}

MdaWarning::~MdaWarning() = default;

XmlObject MdaWarning::toXml() const {
    XmlObject element = XmlObject::named(TagNames::warning);
    element.setAttribute(TagNames::caption, translate(caption));
    if (!detail.empty()) {
        element.setText(detail);
    }
    return element;
}

MdaError::MdaError(std::string caption, std::string detail, std::string seed)
    : MdaWarning(std::move(caption), std::move(detail)), seed(std::move(seed)) {}

MdaError::~MdaError() = default;

std::string MdaError::tagName() const {
    return TagNames::error;
}

XmlObject MdaError::toXml() const {
    XmlObject element = MdaWarning::toXml();
    // The virtual call lets a subclass choose another element name while it keeps this rendering.
    element.name = tagName();
    element.setAttribute("time", fixedTimeText());
    // The code starts as "000000", so the attribute is missing only when someone has set the code
    // to the empty text.
    if (!errorCode.empty()) {
        element.setAttribute(TagNames::errorCode, errorCode);
    }
    if (!seed.empty()) {
        element.setAttribute(TagNames::Seed, seed);
    }
    if (!repairAction.empty()) {
        XmlObject repair = XmlObject::named(TagNames::repairAction);
        repair.setText(repairAction);
        element.addChild(std::move(repair));
    }
    return element;
}

std::string MdaError::toXmlText() const {
    return toXml().toText();
}

FrontendError::FrontendError(std::string caption, std::string detail)
    : MdaError(std::move(caption), std::move(detail)) {}

FrontendError::~FrontendError() = default;
