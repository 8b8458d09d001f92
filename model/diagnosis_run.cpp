// A device's diagnosis run.

#include <string>

#include "model/component_link.h"
#include "model/device.h"
#include "model/diagnosis.h"
#include "platform/tick_count.h"
#include "text/duration_text.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

std::string diagnosisCaption(const std::string& deviceText) {
    return formatText(translatedFormat("Device Diagnosis for %s", FormatArgument::text).c_str(),
                      deviceText.c_str());
}

}  // namespace

std::string Device::runDiagnosis(XmlObject& command) {
    std::string deviceText = caption.empty() ? name : caption;
    XmlObject result = XmlObject::named("diagnosisResult");
    result.setAttribute(TagNames::device, name);
    result.setAttribute(TagNames::caption, diagnosisCaption(deviceText));

    uint32_t start = tickCount();
    bool allPassed = true;
    bool anyUnavailable = false;
    const size_t count = diagnoses.size();
    for (size_t i = 0; i < count; ++i) {
        Diagnosis* diagnosis = diagnoses[i];
        std::string outputText =
            deviceText + " - " +
            (diagnosis->caption.empty() ? diagnosis->name : diagnosis->caption);
        notifyOutput(translate("Diagnosis Started"), outputText);

        XmlObject partial = diagnosis->run(command);
        std::string verdict = partial.getAttribute(TagNames::currentState);
        if (verdict != TagNames::passed) {
            allPassed = false;
        }
        if (verdict == TagNames::unavailable) {
            anyUnavailable = true;
        }
        for (const XmlObject& finding : partial.childElements()) {
            result.addChild(finding);
        }
        notifyOutput(translate("Diagnosis Finished"), outputText);

        if (ComponentLink* component = linkedComponent()) {
            XmlObject update = XmlObject::named(TagNames::diagUpdate);
            update.setAttribute(TagNames::device, name);
            update.setAttribute(TagNames::percentComplete, std::to_string((i + 1) * 100 / count));
            component->sendEvent(update.toText());
        }
    }

    result.setAttribute(TagNames::currentState, anyUnavailable ? TagNames::unavailable
                                                : allPassed    ? TagNames::passed
                                                               : TagNames::failed);
    // A difference of 32-bit ticks stays right across the tick's wrap-around.
    uint32_t elapsed = ticksBetween(start, tickCount());
    result.setAttribute(TagNames::testTime, durationText(static_cast<double>(elapsed) / 1000));
    return result.toText();
}
