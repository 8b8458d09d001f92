/*
 * Steps through the objects of one management query and reads their properties by name. The
 * required order is query, then next, then the getters, with next repeated for each further
 * object. The answer is held in memory, and `current` points into it, so a new query ends access
 * to the old objects.
 */
#include "mouse/wmi_class.h"

#include <optional>
#include <utility>

#include "mouse/recorded_wmi_answer.h"
#include "platform/environment_variables.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"

namespace {

std::unique_ptr<ManagementConnection> connect(const std::string& namespaceText) {
    const std::optional<std::string> answer = processEnvironmentVariable(kWmiAnswerVariable);
    // A variable set to an empty value counts as unset.
    if (answer.has_value() && !answer->empty()) {
        // No fallback to the system when the file fails: the hook is for fixed answers.
        std::unique_ptr<ManagementConnection> recorded = recordedWmiAnswer(*answer);
        if (recorded) {
            debugLog("WMI answer %s replaces the system's answer (%s)\n", answer->c_str(),
                     kWmiAnswerVariable);
        }
        return recorded;
    }
    return connectManagement(namespaceText);
}

}  // namespace

WmiClass::WmiClass(const std::string& namespaceText) : WmiClass(connect(namespaceText)) {}

WmiClass::WmiClass(std::unique_ptr<ManagementConnection> connection)
    : services(std::move(connection)) {}

// Members go in reverse order: the connection last, after the objects read through it.
WmiClass::~WmiClass() = default;

uint32_t WmiClass::query(const std::string& wqlText) {
    // No connection could be made; the caller gets an ordinary failure status instead of a crash.
    if (!services) {
        return 1;
    }
    enumerator.clear();
    position = 0;
    current = nullptr;
    const uint32_t status = services->query(wqlText, enumerator);
    queried = status == 0;
    // A failed query may have left some objects behind; they are dropped so that next() has
    // nothing to offer.
    if (!queried) {
        enumerator.clear();
    }
    return status;
}

uint32_t WmiClass::next() {
    current = nullptr;
    if (!queried || position >= enumerator.size()) {
        return 0;
    }
    // `position` already names the following object. Past the end `current` stays null, which
    // makes the getters fail rather than repeat the last object.
    current = &enumerator[position++];
    return 1;
}

// Names are compared without case and the first match wins. The pointer refers into the stored
// answer and holds until the next query.
const ManagementValue* WmiClass::find(const std::string& propertyName) const {
    if (current == nullptr) {
        return nullptr;
    }
    for (const auto& [name, value] : current->properties) {
        if (compareNoCase(name, propertyName) == 0) {
            return &value;
        }
    }
    return nullptr;
}

uint32_t WmiClass::getText(const std::string& propertyName, std::string& text) {
    const auto* value = find(propertyName);
    if (value == nullptr) {
        return kManagementFailed;
    }
    // A number is given as decimal text, so 4 becomes "4"; getNumber makes no such conversion the
    // other way.
    if (const auto* number = std::get_if<uint32_t>(value)) {
        text = std::to_string(*number);
    } else {
        text = std::get<std::string>(*value);
    }
    return 0;
}

uint32_t WmiClass::getNumber(const std::string& propertyName, uint32_t& number) {
    // On either failure below, `number` keeps its value, so callers can set a default beforehand.
    const auto* value = find(propertyName);
    if (value == nullptr) {
        return kManagementFailed;
    }
    const auto* found = std::get_if<uint32_t>(value);
    if (found == nullptr) {
        return kManagementFailed;  // a text has no number to give
    }
    number = *found;
    return 0;
}
