#pragma once

#include <string>

#include "xml/xml_object.h"

// One element as one line of JSON: {"element": NAME, "attributes": {...}, "text": TEXT,
// "children": [...]}; "text" and "children" only when there are some.
std::string jsonOf(const XmlObject& element);

// A JSON string literal.
std::string jsonString(const std::string& text);

// The devices of an idResult as blocks of aligned lines: name, caption and description on
// the first line, then one line per property, interface, test and error.
std::string deviceTable(const XmlObject& idResult);
