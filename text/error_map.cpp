#include <exception>

#include "runtime/debug_log.h"
#include "text/mda_error.h"
#include "text/translator.h"
#include "text/translator_tables.h"
#include "xml/xml_object.h"

// Orders entries by the English message, with entries lacking a message first. Two of those count
// as equal, so a set keeps at most one.
bool ErrorMapEntryLess::operator()(const ErrorMapEntry& a, const ErrorMapEntry& b) const {
    if (a.message == nullptr) {
        return b.message != nullptr;
    }
    return b.message != nullptr && a.message->first < b.message->first;
}

// The overloads taking a text let a set be searched by caption without building an entry. They
// must agree with the order above; an entry without a message sorts before every text and so never
// matches one.
bool ErrorMapEntryLess::operator()(const ErrorMapEntry& a, const std::string& english) const {
    return a.message == nullptr || a.message->first < english;
}

bool ErrorMapEntryLess::operator()(const std::string& english, const ErrorMapEntry& b) const {
    return b.message != nullptr && english < b.message->first;
}

namespace {

const char* const kFallbackName = kFrontEndName;

// The first definition of a name wins; a text that no dictionary has supplied yet waits in
// the pending texts.
void defineName(TranslatorTables& tables, std::map<std::string, TextRef>& names,
                const std::string& name, const std::string& english) {
    if (names.find(name) != names.end()) {
        return;
    }
    auto known = tables.dictionary.find(english);
    if (known != tables.dictionary.end()) {
        // The name refers to the dictionary's own entry instead of a copy, so that entry must
        // outlive the name.
        names.emplace(name, &*known);
        return;
    }
    // An English text already pending is reused, so two names with the same text share one entry.
    auto pending = tables.pendingTexts.try_emplace(english).first;
    names.emplace(name, &*pending);
}

TextRef lookUp(const std::map<std::string, TextRef>& names, const std::string& name) {
    auto found = names.find(name);
    return found != names.end() ? found->second : nullptr;
}

void defineNames(TranslatorTables& tables, const XmlObject& document, const char* kind,
                 std::map<std::string, TextRef>& names) {
    for (const XmlObject& child : document.childElements()) {
        if (child.hasTag(kind) && !child.text().empty()) {
            defineName(tables, names, child.getAttribute("name"), child.text());
        }
    }
}

TestErrors readTests(const TranslatorTables& tables, const XmlObject& device) {
    TestErrors tests;
    for (const XmlObject* test : device.childrenNamed("test")) {
        ErrorSet errors;
        for (const XmlObject* error : test->childrenNamed("error")) {
            ErrorMapEntry entry;
            entry.message = lookUp(tables.messageTexts, error->getAttribute("message"));
            entry.repair = lookUp(tables.repairTexts, error->getAttribute("repair"));
            entry.code = error->getAttribute("code");
            errors.insert(std::move(entry));  // a message already in the set keeps its entry
        }
        tests.emplace(test->getAttribute("name"), std::move(errors));
    }
    return tests;
}

}  // namespace

void loadErrorMap(const std::string& domain) {
    TranslatorTables& tables = translatorTables();
    if (!tables.errorMapsEnabled) {
        return;
    }
    std::string fileName = errorMapFileName(domain);
    try {
        XmlObject document;
        document.loadFile(fileName, false, false, -1);
        defineNames(tables, document, "repair", tables.repairTexts);
        defineNames(tables, document, "message", tables.messageTexts);
        for (const XmlObject& child : document.childElements()) {
            if (child.hasTag("device")) {
                // A class already mapped keeps its first map.
                tables.errorMap.emplace(child.getAttribute("class"), readTests(tables, child));
            }
        }
    } catch (const std::exception& failure) {
        debugLog("Skipping error map %s: %s\n", fileName.c_str(), failure.what());
    } catch (...) {
        debugLog("Skipping error map %s\n", fileName.c_str());
    }
}

void MdaError::applyErrorMap(const std::string& deviceClass, const std::string& testName) {
    const TranslatorTables& tables = translatorTables();
    if (!tables.errorMapsEnabled) {
        return;
    }
    auto tests = tables.errorMap.find(deviceClass);
    if (tests == tables.errorMap.end()) {
        tests = tables.errorMap.find(kFallbackName);
        if (tests == tables.errorMap.end()) {
            return;
        }
    }
    auto errors = tests->second.find(testName);
    if (errors == tests->second.end()) {
        errors = tests->second.find(kFallbackName);
        if (errors == tests->second.end()) {
            return;
        }
    }
    auto entry = errors->second.find(caption);
    if (entry == errors->second.end()) {
        return;
    }
    std::string message = currentText(entry->message);
    std::string repair = currentText(entry->repair);
    if (!message.empty()) {
        caption = message;
    }
    if (!entry->code.empty()) {
        errorCode = entry->code;
    }
    if (!repair.empty()) {
        repairAction = repair;
    }
}
