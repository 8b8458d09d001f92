#pragma once

#include <string>
#include <utility>
#include <vector>

#include "xml/xml_object.h"

// One element as one line of JSON: {"element": NAME, "attributes": {...}, "text": TEXT,
// "children": [...]}; "text" and "children" only when there are some.
std::string jsonOf(const XmlObject& element);

// A JSON string literal.
std::string jsonString(const std::string& text);

// The devices of an idResult as `list --format json` gives them, on one line:
// {"devices": [{"name", "caption", "description", "properties": [{"name", "caption",
// "value"}], "interfaces": [{"name", "caption"}], "tests": [{"name", "caption"}], "errors":
// [{"caption", "text"}]}]}.
std::string deviceListJson(const XmlObject& idResult);

// The run-environment answers as one object, in their order: {"dvmIsVorpel": 0, ...}.
std::string environmentJson(const std::vector<std::pair<std::string, int>>& answers);

// The devices of an idResult as blocks of aligned lines: name, caption and description on
// the first line, then one line per property, interface, test and error.
std::string deviceTable(const XmlObject& idResult);
