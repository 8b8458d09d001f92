/*
 * Keeps the process-wide text tables, fills the dictionary from XML files and looks texts up in
 * it. startTranslator() has to come first: until then loadDictionary() returns at once and
 * translate() gives its argument back. Loading walks the entries of one file and adds each usable
 * one through addEntry(), which also takes over texts that were pending. Other tables refer to
 * entries by address, so entries are moved as whole map nodes and never copied.
 */
#include "text/translator.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <utility>

#include "runtime/debug_log.h"
#include "text/translator_tables.h"
#include "xml/xml_object.h"

// Built at the first call, so the tables are ready even for code that runs during static
// initialization.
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

// Uses the language set at the time of the call: domain "base" with language "de" gives
// "base.de.xml".
std::string dictionaryFileName(const std::string& domain) {
    return domain + "." + translatorTables().language + ".xml";
}

std::string errorMapFileName(const std::string& domain) {
    return domain + ".err.xml";
}

// The message, repair and error tables hold pointers to nodes of the dictionary and the pending
// texts. Clearing those two frees the nodes, so the tables that point to them must be emptied in
// the same call.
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

// The first entry not before `english`. Dictionaries tend to list their texts in order, so the
// place right after the entry added before is tried first.
TextTable::iterator placeFor(TextTable& table, TextTable::iterator previous,
                             const std::string& english) {
    // With "Fan" added before and "Memory" after it, "Keyboard" fits between them and needs no
    // search. "Zip" lies beyond "Memory" and falls through to the full lookup, as does the first
    // entry of a file, where previous is end().
    if (previous != table.end() && previous->first < english) {
        const auto next = std::next(previous);
        if (next == table.end() || !(next->first < english)) {
            return next;
        }
    }
    return table.lower_bound(english);
}

// Returns the dictionary's entry for `english`, whether added now or loaded before.
TextTable::iterator addEntry(TranslatorTables& tables, TextTable::iterator previous,
                             std::string& english, std::string& translation) {
    // The hint serves twice: it shows whether the text is already there, and it is the insertion
    // position for a new entry. The caller's strings are moved from only when something is added,
    // and english only after the last lookup that needs it.
    const auto hint = placeFor(tables.dictionary, previous, english);
    if (hint != tables.dictionary.end() && hint->first == english) {
        return hint;  // the first translation loaded wins
    }
    auto pending = tables.pendingTexts.find(english);
    if (pending == tables.pendingTexts.end()) {
        return tables.dictionary.emplace_hint(hint, std::move(english), std::move(translation));
    }
    // The node keeps its address, so the names and error entries that refer to the pending
    // text now refer to the dictionary's entry.
    auto node = tables.pendingTexts.extract(pending);
    // The node's key already equals the English text, so only the translation has to be filled in.
    node.mapped() = std::move(translation);
    return tables.dictionary.insert(hint, std::move(node));
}

// The entry's first child of that name (without regard to case), or none.
const XmlObject* firstChild(const XmlObject& entry, const char* childName) {
    for (const XmlObject& child : entry.childElements()) {
        if (child.hasTag(childName)) {
            return &child;
        }
    }
    return nullptr;
}

}  // namespace

void loadDictionary(const std::string& domain) {
    TranslatorTables& tables = translatorTables();
    // Before the start no language is set, so there would be no proper file name to build.
    if (!tables.translatorStarted) {
        return;
    }
    std::string fileName = dictionaryFileName(domain);
    try {
        XmlObject document;
        document.loadFile(fileName, false, false, -1);
        auto previous = tables.dictionary.end();
        for (const XmlObject& entry : document.childElements()) {
            const XmlObject* key = firstChild(entry, "key");
            const XmlObject* value = firstChild(entry, "value");
            // An entry with an empty value is skipped, so its text stays English instead of
            // turning blank.
            if (key != nullptr && value != nullptr && !key->text().empty() &&
                !value->text().empty()) {
                // Strings of their own, because addEntry() may move out of them.
                std::string english = key->text();
                std::string translation = value->text();
                previous = addEntry(tables, previous, english, translation);
            }
        }
    } catch (const std::exception& failure) {
        // A failure ends only this dictionary: it is logged, entries added before it stay, and the
        // caller goes on.
        debugLog("Skipping dictionary %s: %s\n", fileName.c_str(), failure.what());
    } catch (...) {
        debugLog("Skipping dictionary %s\n", fileName.c_str());
    }
}

// The lookup uses the text exactly as given, so keys match with their apostrophes.
std::string translate(const std::string& text) {
    const TranslatorTables& tables = translatorTables();
    if (!tables.translatorStarted) {
        return text;
    }
    auto found = tables.dictionary.find(text);
    std::string result = found != tables.dictionary.end() ? found->second : text;
    // Applies to untranslated texts too: "Can't open" comes back as "Can`t open". Only the copy
    // changes, not the dictionary's entry.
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
    // Replaces the contents of the one object: references to the tables stay valid, but a TextRef
    // taken earlier does not.
    translatorTables() = TranslatorTables();
}
