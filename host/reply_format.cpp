/*
 * Turns parsed replies into output text, either one line of JSON or an aligned table. The JSON
 * functions build an ordered value first, which keeps fields in the order they are added, and then
 * share one dump step. The table and the device list walk the same kinds of children of a device,
 * so a new kind has to be added to both detailLines and listedDevice. Nothing is kept between
 * calls.
 */
#include "host/reply_format.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

std::string attribute(const XmlObject& element, const char* name) {
    return element.getAttribute(name);
}

// Caption and value of one detail line of a device block.
using DetailLine = std::pair<std::string, std::string>;

// Keeps the children's order and leaves out elements with other tags. Interfaces, tests and errors
// get a fixed word in the caption column, so that word counts towards the column width in
// deviceTable.
std::vector<DetailLine> detailLines(const XmlObject& device) {
    std::vector<DetailLine> lines;
    for (const XmlObject& child : device.childElements()) {
        if (child.hasTag("property")) {
            lines.emplace_back(attribute(child, "caption"), attribute(child, "value"));
        } else if (child.hasTag("interface")) {
            lines.emplace_back("interface",
                               attribute(child, "name") + " " + attribute(child, "caption"));
        } else if (child.hasTag("test")) {
            lines.emplace_back("test",
                               attribute(child, "name") + " (" + attribute(child, "caption") + ")");
        } else if (child.hasTag("error")) {
            lines.emplace_back("error", attribute(child, "caption") + ": " + child.text());
        }
    }
    return lines;
}

// Text that is already as long as width or longer stays as it is; nothing is cut.
void padTo(std::string& text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

}  // namespace

namespace {

using Json = nlohmann::ordered_json;

// Compact, UTF-8 as it is; a byte that is not UTF-8 becomes U+FFFD, so the line stays JSON.
std::string dumped(const Json& value) {
    // The library's default error handler would throw on such a byte; replace keeps the output
    // coming. An indent of -1 keeps everything on one line.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json jsonValueOf(const XmlObject& element) {
    // Starts as an object because a default value would be written as null; an element without
    // attributes gives {}.
    Json attributes = Json::object();
    for (const XmlAttribute& entry : element.attributeList()) {
        attributes[entry.name] = entry.value;
    }
    Json out = {{"element", element.name}, {"attributes", attributes}};
    if (!element.text().empty()) {
        out["text"] = element.text();
    }
    // Recursion builds the whole tree below the element. An element without children gets no
    // "children" field at all, whereas listedDevice keeps its empty arrays.
    if (!element.childElements().empty()) {
        Json children = Json::array();
        for (const XmlObject& child : element.childElements()) {
            children.push_back(jsonValueOf(child));
        }
        out["children"] = children;
    }
    return out;
}

// One device of `list`: the table's lines as fields.
Json listedDevice(const XmlObject& device) {
    // Explicit arrays make a device without, say, errors show [] instead of null.
    Json properties = Json::array();
    Json interfaces = Json::array();
    Json tests = Json::array();
    Json errors = Json::array();
    for (const XmlObject& child : device.childElements()) {
        if (child.hasTag("property")) {
            properties.push_back({{"name", attribute(child, "name")},
                                  {"caption", attribute(child, "caption")},
                                  {"value", attribute(child, "value")}});
        } else if (child.hasTag("interface")) {
            interfaces.push_back(
                {{"name", attribute(child, "name")}, {"caption", attribute(child, "caption")}});
        } else if (child.hasTag("test")) {
            tests.push_back(
                {{"name", attribute(child, "name")}, {"caption", attribute(child, "caption")}});
        } else if (child.hasTag("error")) {
            errors.push_back({{"caption", attribute(child, "caption")}, {"text", child.text()}});
        }
    }
    return {{"name", attribute(device, "name")},
            {"caption", attribute(device, "caption")},
            {"description", attribute(device, "description")},
            {"properties", properties},
            {"interfaces", interfaces},
            {"tests", tests},
            {"errors", errors}};
}

}  // namespace

std::string jsonString(const std::string& text) {
    // Going through a JSON value adds the quotes and the escapes: a"b becomes "a\"b".
    return dumped(Json(text));
}

std::string jsonOf(const XmlObject& element) {
    return dumped(jsonValueOf(element));
}

std::string deviceListJson(const XmlObject& idResult) {
    Json devices = Json::array();
    for (const XmlObject* device : idResult.childrenNamed("device")) {
        devices.push_back(listedDevice(*device));
    }
    return dumped(Json{{"devices", devices}});
}

std::string environmentJson(const std::vector<std::pair<std::string, int>>& answers) {
    Json out = Json::object();
    for (const auto& [name, answer] : answers) {
        // A name that comes twice keeps its first place and gets the later answer.
        out[name] = answer;
    }
    return dumped(out);
}

std::string deviceTable(const XmlObject& idResult) {
    const std::vector<const XmlObject*> devices = idResult.childrenNamed("device");
    // Two passes are needed: the widths are taken over all devices before the first line is
    // written, so the columns line up across blocks.
    size_t nameWidth = 0;
    size_t captionWidth = 0;
    for (const XmlObject* device : devices) {
        nameWidth = std::max(nameWidth, attribute(*device, "name").size());
        for (const DetailLine& line : detailLines(*device)) {
            captionWidth = std::max(captionWidth, line.first.size());
        }
    }
    std::string out;
    for (const XmlObject* device : devices) {
        std::string head = attribute(*device, "name");
        padTo(head, nameWidth);
        head += "  " + attribute(*device, "caption");
        const std::string description = attribute(*device, "description");
        if (!description.empty()) {
            head += " (" + description + ")";
        }
        out += head + "\n";
        for (DetailLine& line : detailLines(*device)) {
            // Details start under the device's caption. With a longest name of 6 and a longest
            // detail caption of 9, the line has 8 blanks, the caption padded to 9, two blanks and
            // the value.
            std::string text(nameWidth + 2, ' ');
            padTo(line.first, captionWidth);
            text += line.first + "  " + line.second;
            out += text + "\n";
        }
    }
    return out;
}
