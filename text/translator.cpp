#include "text/translator.h"

#include <algorithm>
#include <exception>

#include "runtime/debug_log.h"
#include "text/translator_tables.h"
#include "xml/xml_object.h"

TranslatorTables& translatorTables() {
    static TranslatorTables tables;
    return tables;
}

std::string currentText(TextRef entry) {
    if (entry == nullptr) {
        return std::string();
    }
    return entry->second.empty() ? entry->first : entry->second;
}

std::string dictionaryFileName(const std::string& domain) {
    return domain + "." + translatorTables().language + ".xml";
}

std::string errorMapFileName(const std::string& domain) {
    return domain + ".err.xml";
}

void startTranslator(const std::string& language) {
    TranslatorTables& tables = translatorTables();
    tables.pendingTexts.clear();
    tables.dictionary.clear();
    tables.language = language;
    tables.translatorStarted = true;
    tables.messageTexts.clear();
    tables.repairTexts.clear();
    tables.errorMap.clear();
    tables.errorMapsEnabled = true;
}

void loadTexts(const std::string& domain) {
    loadDictionary(domain);
    loadErrorMap(domain);
}

namespace {

void addEntry(TranslatorTables& tables, const std::string& english,
              const std::string& translation) {
    if (tables.dictionary.find(english) != tables.dictionary.end()) {
        return;  // the first translation loaded wins
    }
    auto pending = tables.pendingTexts.find(english);
    if (pending == tables.pendingTexts.end()) {
        tables.dictionary.emplace(english, translation);
        return;
    }
    // The node keeps its address, so the names and error entries that refer to the pending
    // text now refer to the dictionary's entry.
    auto node = tables.pendingTexts.extract(pending);
    node.mapped() = translation;
    tables.dictionary.insert(std::move(node));
}

}  // namespace

void loadDictionary(const std::string& domain) {
    TranslatorTables& tables = translatorTables();
    if (!tables.translatorStarted) {
        return;
    }
    std::string fileName = dictionaryFileName(domain);
    try {
        XmlObject document;
        document.loadFile(fileName, false, false, -1);
        for (const XmlObject& entry : document.children) {
            std::string english = entry.valueAt("key", "");
            std::string translation = entry.valueAt("value", "");
            if (!english.empty() && !translation.empty()) {
                addEntry(tables, english, translation);
            }
        }
    } catch (const std::exception& failure) {
        debugLog("Skipping dictionary %s: %s\n", fileName.c_str(), failure.what());
    } catch (...) {
        debugLog("Skipping dictionary %s\n", fileName.c_str());
    }
}

std::string translate(const std::string& text) {
    const TranslatorTables& tables = translatorTables();
    if (!tables.translatorStarted) {
        return text;
    }
    auto found = tables.dictionary.find(text);
    std::string result = found != tables.dictionary.end() ? found->second : text;
    std::replace(result.begin(), result.end(), '\'', '`');
    return result;
}

std::string currentLanguage() {
    const TranslatorTables& tables = translatorTables();
    return tables.translatorStarted ? tables.language : std::string();
}

bool isTranslatorStarted() {
    return translatorTables().translatorStarted;
}

void resetTranslatorForTesting() {
    translatorTables() = TranslatorTables();
}
