/*
 * Plays back a saved answer of the management service from an XML file. recordedWmiAnswer reads
 * and parses the whole file at once, objectFrom converts each object element, and the resulting
 * connection then answers from memory without touching the file again.
 */
#include "mouse/recorded_wmi_answer.h"

#include <charconv>
#include <exception>
#include <vector>

#include "platform/file_read.h"
#include "runtime/debug_log.h"
#include "runtime/text_compare.h"
#include "xml/xml_object.h"

namespace {

class RecordedAnswer : public ManagementConnection {
  public:
    RecordedAnswer(std::string query, std::vector<ManagementObject> objects)
        : recordedQuery(std::move(query)), objects(std::move(objects)) {}

    // The whole query text must match apart from case, so different spacing counts as another
    // query. The objects are copied out, which lets the same query be asked repeatedly; a mismatch
    // leaves `results` untouched.
    uint32_t query(const std::string& wqlText, std::vector<ManagementObject>& results) override {
        if (compareNoCase(wqlText, recordedQuery) != 0) {
            return kManagementFailed;
        }
        results = objects;
        return 0;
    }

  private:
    std::string recordedQuery;
    std::vector<ManagementObject> objects;
};

// A whole decimal number of 32 bits.
bool parseNumber(const std::string& text, uint32_t& value) {
    const char* end = text.data() + text.size();
    // from_chars skips no blanks and stops at the first non-digit. "4" gives 4, "4x" fails because
    // the end is not reached, and "4294967296" fails as out of range.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end;
}

ManagementObject objectFrom(const XmlObject& element) {
    ManagementObject object;
    for (const XmlObject* property : element.childrenNamed("property")) {
        const std::string name = property->getAttribute("name");
        const std::string number = property->getAttribute("number");
        uint32_t value = 0;
        // A valid number wins over a text. A malformed one falls back to the text attribute, and
        // with neither the property is left out, so a later lookup reports it as not found.
        if (!number.empty() && parseNumber(number, value)) {
            object.properties.emplace_back(name, value);
        } else if (property->findAttribute("text") != nullptr) {
            object.properties.emplace_back(name, property->getAttribute("text"));
        }
    }
    return object;
}

}  // namespace

std::unique_ptr<ManagementConnection> recordedWmiAnswer(const std::string& path) {
    const FileReadResult file = readRegularFile(path);
    if (file.status != FileReadStatus::read) {
        debugLog("WMI answer %s cannot be read, so there are no devices: %s\n", path.c_str(),
                 file.reason.c_str());
        return nullptr;
    }
    // Parse errors arrive as exceptions; they end here so that a bad file means no devices instead
    // of a failed program.
    try {
        const XmlObject answer = XmlObject::fromText(file.content);
        std::vector<ManagementObject> objects;
        for (const XmlObject* element : answer.childrenNamed("object")) {
            objects.push_back(objectFrom(*element));
        }
        return std::make_unique<RecordedAnswer>(answer.getAttribute("query"), std::move(objects));
    } catch (const std::exception& failure) {
        debugLog("WMI answer %s is no answer, so there are no devices: %s\n", path.c_str(),
                 failure.what());
        return nullptr;
    }
}
