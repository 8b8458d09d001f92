#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

// The translator's process-wide tables, shared by the dictionary and the error-map code.

// English text -> translation. Entries of the dictionary and of the pending texts are nodes
// of these maps; a pending entry that a dictionary supplies later is moved node and all into
// the dictionary, so every reference to it stays valid and reaches the dictionary's text.
using TextTable = std::map<std::string, std::string>;
using TextEntry = TextTable::value_type;
using TextRef = const TextEntry*;  // none: null

// The current-language text of an entry (the English text when there is no translation).
std::string currentText(TextRef entry);

struct ErrorMapEntry {
    TextRef message = nullptr;
    TextRef repair = nullptr;
    std::string code;
};

// Orders by the English text of the message; entries without a message come first and are
// all equal. Also finds an entry by an English text.
struct ErrorMapEntryLess {
    using is_transparent = void;
    bool operator()(const ErrorMapEntry& a, const ErrorMapEntry& b) const;
    bool operator()(const ErrorMapEntry& a, const std::string& english) const;
    bool operator()(const std::string& english, const ErrorMapEntry& b) const;
};

using ErrorSet = std::set<ErrorMapEntry, ErrorMapEntryLess>;
using TestErrors = std::map<std::string, ErrorSet>;  // test name -> errors
using ErrorMap = std::map<std::string, TestErrors>;  // device class -> tests

struct TranslatorTables {
    bool translatorStarted = false;
    bool errorMapsEnabled = false;
    std::string language;
    TextTable dictionary;
    TextTable pendingTexts;
    std::map<std::string, TextRef> messageTexts;
    std::map<std::string, TextRef> repairTexts;
    ErrorMap errorMap;
};

TranslatorTables& translatorTables();

// The file of a domain: "DOMAIN.LANG.xml" or "DOMAIN.err.xml".
std::string dictionaryFileName(const std::string& domain);
std::string errorMapFileName(const std::string& domain);
