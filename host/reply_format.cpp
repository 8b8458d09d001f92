#include "host/reply_format.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

std::string attribute(const XmlObject& element, const char* name) {
    return element.getAttribute(name);
}

// Caption and value of one detail line of a device block.
using DetailLine = std::pair<std::string, std::string>;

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

void padTo(std::string& text, size_t width) {
    if (text.size() < width) {
        text.append(width - text.size(), ' ');
    }
}

}  // namespace

std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;  // 8-bit text passes as it is (UTF-8 in practice)
        }
    }
    return out + "\"";
}

std::string jsonOf(const XmlObject& element) {
    std::string out = "{\"element\":" + jsonString(element.name) + ",\"attributes\":{";
    bool first = true;
    for (const XmlAttribute& entry : element.attributeList()) {
        out += (first ? "" : ",") + jsonString(entry.name) + ":" + jsonString(entry.value);
        first = false;
    }
    out += "}";
    if (!element.text().empty()) {
        out += ",\"text\":" + jsonString(element.text());
    }
    if (!element.childElements().empty()) {
        out += ",\"children\":[";
        first = true;
        for (const XmlObject& child : element.childElements()) {
            out += (first ? "" : ",") + jsonOf(child);
            first = false;
        }
        out += "]";
    }
    return out + "}";
}

std::string deviceTable(const XmlObject& idResult) {
    const std::vector<const XmlObject*> devices = idResult.childrenNamed("device");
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
            std::string text(nameWidth + 2, ' ');
            padTo(line.first, captionWidth);
            text += line.first + "  " + line.second;
            out += text + "\n";
        }
    }
    return out;
}
