/*
 * Turns the reports held by a stage run into one element, a child for each report in the run's own
 * order. The run is only read: it also supplies the count of reports left out, the time since the
 * opening and the names of the sources.
 */
#include "mouse/pointer_event_log.h"

#include <string>

#include "mouse/pointer_stage_run.h"
#include "xml/xml_object.h"

namespace {

const char* kindName(PointerInputKind kind) {
    switch (kind) {
        case PointerInputKind::press:
            return "press";
        case PointerInputKind::release:
            return "release";
        case PointerInputKind::wheel:
            return "wheel";
        case PointerInputKind::motion:
            return "motion";
    }
    // Reached only by a value outside the enumeration, which then gets an empty kind.
    return "";
}

XmlObject eventElement(const PointerStageRun& run, const PointerInputEvent& event) {
    XmlObject element = XmlObject::named("event");
    element.setAttribute("t", std::to_string(run.sinceOpened(event)));
    element.setAttribute("source", run.sourceName(event.source));
    element.setAttribute("kind", kindName(event.kind));
    // Each kind writes only the attributes that mean something for it, so a wheel report has a
    // signed step but no button.
    switch (event.kind) {
        case PointerInputKind::press:
        case PointerInputKind::release:
            element.setAttribute("button", std::to_string(event.button));
            break;
        case PointerInputKind::wheel:
            element.setAttribute("step", std::to_string(event.step));
            break;
        case PointerInputKind::motion:
            element.setAttribute("dx", std::to_string(event.dx));
            element.setAttribute("dy", std::to_string(event.dy));
            // Coordinates appear only when the report carried a position, so x="0" in the log is a
            // real place and not a missing value.
            if (event.positioned) {
                element.setAttribute("x", std::to_string(event.x));
                element.setAttribute("y", std::to_string(event.y));
            }
            break;
    }
    return element;
}

}  // namespace

XmlObject eventLogElement(const PointerStageRun& run) {
    XmlObject log = XmlObject::named("eventLog");
    log.setAttribute("leftOut", std::to_string(run.eventsLeftOut()));
    for (const PointerInputEvent& event : run.events()) {
        log.addChild(eventElement(run, event));
    }
    return log;
}
