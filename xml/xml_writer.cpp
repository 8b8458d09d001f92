#include <cstring>
#include <ostream>

#include "xml/xml_char_class.h"
#include "xml/xml_object.h"

namespace {

void appendEscaped(std::string& out, const std::string& text, bool attributeForm) {
    const char* escaped =
        attributeForm ? xml_char::kEscapedInAttributeSet : xml_char::kEscapedInTextSet;
    const char* p = text.c_str();
    const char* const end = p + text.size();
    while (p < end) {
        // Copy the run up to the next byte that is written as a reference; a zero byte inside
        // the text is part of the run.
        const char* run = p;
        p += std::strcspn(p, escaped);
        while (p < end && *p == '\0') {
            ++p;
            p += std::strcspn(p, escaped);
        }
        out.append(run, static_cast<size_t>(p - run));
        if (p == end) {
            break;
        }
        switch (*p) {
            case '\t':
                out += "&#09;";
                break;
            case '\n':
                out += "&#10;";
                break;
            case '\r':
                out += "&#13;";
                break;
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += "&quot;";
                break;
        }
        ++p;
    }
}

void appendAttribute(std::string& out, const XmlAttribute& attribute) {
    out += attribute.name;
    out += "=\"";
    appendEscaped(out, attribute.value, true);
    out += '"';
}

// Version first: its value (any case of the name), or 1.0, then every other attribute.
std::vector<XmlAttribute> versionFirst(const std::vector<XmlAttribute>& declaration) {
    std::string version = "1.0";
    for (const XmlAttribute& attribute : declaration) {
        if (compareNoCase(attribute.name, "version") == 0) {
            version = attribute.value;
            break;
        }
    }
    std::vector<XmlAttribute> result;
    result.reserve(declaration.size() + 1);
    result.emplace_back("version", version);
    for (const XmlAttribute& attribute : declaration) {
        if (compareNoCase(attribute.name, "version") != 0) {
            result.push_back(attribute);
        }
    }
    return result;
}

}  // namespace

// Indentation counts levels below baseDepth; asRoot writes the declaration even when a parent
// is set (an element read by a nested parse is reported as the fresh root it would be).
void XmlObject::writeTo(std::string& out, int32_t baseDepth, bool asRoot,
                        bool keepNormalised) const {
    const int32_t levels = depth - baseDepth;
    const size_t indent = levels > 0 ? 2 * static_cast<size_t>(levels) : 0;

    if ((asRoot || parent == nullptr) && !declaration.empty()) {
        const std::vector<XmlAttribute>* written = &declaration.items();
        std::vector<XmlAttribute> normalised;
        if (declaration.front().name != "version") {
            normalised = versionFirst(declaration.items());
            if (keepNormalised) {
                // Only reached from the non-const entry points.
                const_cast<XmlObject*>(this)->declaration = normalised;
            }
            written = &normalised;
        }
        out += "<?xml";
        for (const XmlAttribute& attribute : *written) {
            out += ' ';
            appendAttribute(out, attribute);
        }
        out += "?>\n";
    }

    for (const std::string& instruction : instructions) {
        if (!instruction.empty()) {
            out.append(indent, ' ');
            out += instruction;
            out += '\n';
        }
    }

    const bool named = !name.empty();
    if (named) {
        out.append(indent, ' ');
        out += '<';
        out += name;
    }
    for (const XmlAttribute& attribute : attributes) {
        out += ' ';
        if (!attribute.name.empty()) {
            appendAttribute(out, attribute);
        }
    }
    if (named && children.empty() && value.empty()) {
        out += "/>\n";
        return;
    }
    if (named) {
        out += '>';
    }
    appendEscaped(out, value, false);
    if (!children.empty() && value.empty()) {
        out += '\n';
    }
    for (const XmlObject& child : children) {
        child.writeTo(out, baseDepth, false, keepNormalised);
    }
    if (named) {
        if (!children.empty()) {
            out.append(indent, ' ');
        }
        out += "</";
        out += name;
        out += ">\n";
    }
}

std::ostream& XmlObject::write(std::ostream& out) {
    const std::string text = toText();
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::ostream& XmlObject::write(std::ostream& out) const {
    const std::string text = toText();
    return out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::string XmlObject::toText() {
    std::string out;
    writeTo(out, 0, false, true);
    return out;
}

std::string XmlObject::toText() const {
    std::string out;
    writeTo(out, 0, false, false);
    return out;
}
