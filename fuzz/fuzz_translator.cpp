// Loads random bytes as a dictionary and an error map (separated by a zero byte) through the
// translator, then translates, applies the error map and formats the library's translated
// formats. Loading may fail; crashes do not, a translation never keeps an apostrophe, and a
// translated format never makes a text longer than its own words and the argument.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/scratch_directory.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

const char* const kDomain = "fz";

void checkTranslation(const std::string& english) {
    if (translate(english).find('\'') != std::string::npos) {
        __builtin_trap();
    }
}

// The English formats of the library with one text or one number, and what each may add.
void checkFormats() {
    const std::string caption = translatedFormat("Device Diagnosis for %s", FormatArgument::text);
    if (formatText(caption.c_str(), "Disk").size() > caption.size() + 4) {
        __builtin_trap();
    }
    const std::string failure =
        translatedFormat("left button failure, errorCode=%x", FormatArgument::hexNumber);
    if (formatText(failure.c_str(), 0x72001u).size() > failure.size() + 5) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static TempDir scratch("durizer-fuzz-");
    const InScratchDirectory inScratch(scratch);
    std::string rest(reinterpret_cast<const char*>(data), size);
    const std::string dictionary = nextField(rest, '\0');
    putFile(std::string(kDomain) + ".xx.xml", dictionary);
    putFile(std::string(kDomain) + ".err.xml", rest);

    startTranslator("xx");
    loadTexts(kDomain);
    loadTexts(kDomain);  // a second load changes nothing and must not trip over the first
    for (const char* english : {"Mouse", "Device not found", "Test not found", "it's", ""}) {
        checkTranslation(english);
    }
    checkFormats();
    for (const char* caption : {"Device not found", "Test not found", "Unknown"}) {
        MdaError error(caption, "detail");
        error.applyErrorMap("mouseDevice", "pointerTest");
        error.applyFrontEndErrorMap();
        error.toXmlText();
    }
    return 0;
}
