#pragma once

#include <string>

// The message translator: dictionaries "DOMAIN.LANG.xml" and error maps "DOMAIN.err.xml" read
// from the current directory. Until started, translate() is the identity.

// Empties every table and starts translating into `language`.
void startTranslator(const std::string& language);
// loadDictionary(domain) then loadErrorMap(domain).
void loadTexts(const std::string& domain);
// A missing file adds nothing; a malformed one is logged and skipped.
void loadDictionary(const std::string& domain);
void loadErrorMap(const std::string& domain);

std::string translate(const std::string& text);
// The language once started, else the empty text.
std::string currentLanguage();
bool isTranslatorStarted();

// Tests only: back to the state at load (not started, all tables empty).
void resetTranslatorForTesting();
