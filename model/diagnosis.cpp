#include "model/diagnosis.h"

#include <exception>
#include <utility>

#include "model/component_link.h"
#include "model/device.h"
#include "persist/ptstream.h"
#include "platform/tick_count.h"
#include "text/duration_text.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "xml/tag_names.h"
#include "xml/xml_object.h"

namespace {

std::string componentNameOr(const std::string& fallback) {
    const ComponentLink* component = linkedComponent();
    return component != nullptr ? component->configuredName() : fallback;
}

std::string deviceNameOf(const Device* device) {
    return device != nullptr ? device->name : "";
}

}  // namespace

Diagnosis::Diagnosis() = default;

Diagnosis::Diagnosis(std::string diagnosisName, Device* examined)
    : name(std::move(diagnosisName)), device(examined) {}

// The copy points at the same device and takes over the failed flag, although stream() leaves that
// flag out.
Diagnosis::Diagnosis(const Diagnosis& other)
    : Persistent(other),
      name(other.name),
      device(other.device),
      caption(other.caption),
      description(other.description),
      failed(other.failed) {}

Diagnosis::~Diagnosis() = default;

// The order of these calls is the stored layout, so reading and writing must keep the same
// sequence. The version is not consulted.
void Diagnosis::stream(ptstream& s, bool writing, uint32_t) {
    streamText(s, writing, name);
    streamPointer(s, writing, device);
    streamText(s, writing, caption);
    streamText(s, writing, description);
}

void Diagnosis::addInfo(XmlObject& result, const std::string& infoCaption, Device* about) {
    XmlObject info = XmlObject::named(TagNames::info);
    info.setAttribute(TagNames::component, componentNameOr(""));
    info.setAttribute(TagNames::device, deviceNameOf(about != nullptr ? about : device));
    info.setAttribute(TagNames::caption, infoCaption);
    result.addChild(std::move(info));
}

void Diagnosis::addError(XmlObject& result, const std::string& message, const std::string& detail,
                         Device* about) {
    // run() neither reads nor clears this flag, so an added error does not by itself make the
    // result failed: diagnose() still has to set currentState.
    failed = true;
    const Device* subject = about != nullptr ? about : device;
    MdaError error(message, translate(detail));
    // With a device, its class text and this diagnosis's name select the error mapping; without
    // one, only the front end mapping can be applied.
    if (subject != nullptr) {
        error.applyErrorMap(subject->classText(), name);
    } else {
        error.applyFrontEndErrorMap();
    }
    result.addChild(error.toXml());
}

void Diagnosis::addWarning(XmlObject& result, const std::string& message,
                           const std::string& detail) {
    result.addChild(MdaWarning(translate(message), translate(detail)).toXml());
}

void Diagnosis::addFormattedTextFile(XmlObject& result, const std::string& fileName) {
    XmlObject file = XmlObject::named(TagNames::formattedTextFile);
    file.setAttribute(TagNames::filename, fileName);
    result.addChild(std::move(file));
}

void Diagnosis::addDeviceAction(XmlObject& result, const std::string& action,
                                const std::string& actionCaption, Device* about,
                                Device* subDevice) {
    XmlObject offered = XmlObject::named(TagNames::deviceAction);
    offered.setAttribute(TagNames::caption, actionCaption);
    offered.setAttribute(TagNames::component, componentNameOr(""));
    offered.setAttribute(TagNames::device, deviceNameOf(about != nullptr ? about : device));
    if (subDevice != nullptr) {
        offered.setAttribute(TagNames::subDevice, subDevice->name);
    }
    XmlObject actionElement = XmlObject::named(action);
    offered.addChild(std::move(actionElement));
    result.addChild(std::move(offered));
}

XmlObject Diagnosis::run(XmlObject& command) {
    uint32_t start = tickCount();
    XmlObject result = XmlObject::named("diagnosisResult");
    result.setAttribute(TagNames::component,
                        componentNameOr(command.getAttribute(TagNames::component)));
    result.setAttribute(TagNames::device,
                        device != nullptr ? device->name : command.getAttribute(TagNames::device));
    result.setAttribute(TagNames::Diagnosis, name);

    auto failWith = [&](const std::string& what) {
        result.addChild(internalErrorFor(device, name, what).toXml());
        result.setAttribute(TagNames::currentState, TagNames::failed);
    };
    try {
        if (device == nullptr) {
            throw MdaError(ErrorCaption::kDeviceNotFound, "");
        }
        diagnose(command, result);
    } catch (MdaError& error) {
        if (device != nullptr) {
            error.applyErrorMap(device->classText(), name);
        } else {
            error.applyFrontEndErrorMap();
        }
        result.addChild(error.toXml());
        result.setAttribute(TagNames::currentState, TagNames::failed);
    } catch (const char* text) {
        failWith(text != nullptr ? text : "");
    } catch (const std::string& text) {
        failWith(text);
    } catch (const std::exception& error) {
        failWith(error.what());
    } catch (...) {
        failWith("");
    }

    // A difference of 32-bit ticks stays right across the tick's wrap-around.
    uint32_t elapsed = ticksBetween(start, tickCount());
    result.setAttribute(TagNames::testTime, durationText(static_cast<double>(elapsed) / 1000));
    return result;
}
