// Parses arbitrary bytes, writes the tree back, parses that again and runs queries on it. Parse
// errors are expected; crashes, hangs and broken tree links are not.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "runtime/text_compare.h"
#include "xml/xml_object.h"

namespace {

// A parsed element stores each attribute name once, in any case (a repeat replaces the value).
void checkAttributesOnce(const XmlObject& element) {
    for (size_t i = 0; i < element.attributes.size(); ++i) {
        for (size_t j = i + 1; j < element.attributes.size(); ++j) {
            if (compareNoCase(element.attributes[i].name, element.attributes[j].name) == 0) {
                std::abort();
            }
        }
    }
}

void checkLinks(const XmlObject& element) {
    checkAttributesOnce(element);
    for (const XmlObject& child : element.children) {
        if (child.parent != &element || child.depth() != element.depth() + 1 ||
            !child.declaration().empty()) {
            std::abort();
        }
        checkLinks(child);
    }
}

void exercise(XmlObject& document, const std::string& probe) {
    checkLinks(document);
    const std::string written = document.toText();
    try {
        XmlObject again(written);
        checkLinks(again);
        again.toText();
    } catch (const std::runtime_error&) {
        // Names the parser rejects (an empty or unusual one) can be written; that is allowed.
    }
    XmlObject copy(document);
    checkLinks(copy);
    if (copy.toText() != document.toText()) {
        std::abort();
    }
    // Queries with fixed paths, and with paths and filters taken from the input.
    for (const char* path : {".", "..", "*", "a", "a/b", "./a/..", "a[@x='1']/b", "entry"}) {
        try {
            document.query(path, "");
            document.valueAt(std::string(path) + "/@x", "d");
            document.valueAt(path, "d");
        } catch (const std::runtime_error&) {
        }
    }
    // ".." steps may revisit elements many times over (each visit is a result): left out.
    if (probe.find("..") == std::string::npos) {
        try {
            for (XmlObject* found : document.query(probe, probe)) {
                found->toText();
            }
        } catch (const std::runtime_error&) {
        }
    }
    for (const XmlObject& child : document.children) {
        try {
            child.matchesFilter(probe);
        } catch (const std::runtime_error&) {
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string probe = text.substr(0, text.find('\n')).substr(0, 64);

    for (bool lenient : {false, true}) {
        for (bool skip : {false, true}) {
            XmlObject document;
            try {
                document.parse(text.c_str(), nullptr, lenient, skip);
            } catch (const std::runtime_error&) {
                // The element keeps what was read before the error: it must still be sound.
            }
            exercise(document, probe);
        }
    }

    std::string scrambled = text;
    XmlObject::scramble(scrambled);
    XmlObject::unscramble(scrambled);
    if (scrambled != text) {
        std::abort();
    }
    XmlObject::decodeEntities(text);
    return 0;
}
