// The texts an error map names, as they reach an error reply: a text that no dictionary has
// translated when the map is read takes the translation of a dictionary loaded later.

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "library_host.h"
#include "xml/xml_object.h"

namespace {

std::string dictionary(const std::string& english, const std::string& translated) {
    return "<dictionary><entry><key>" + english + "</key><value>" + translated +
           "</value></entry></dictionary>";
}

TEST(ErrorMapTexts, RepairAdviceIsTranslatedByWhicheverDictionaryComesFirst) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> dictionaries;  // file, translation
        const char* repair;
    };
    // "sdl" (dictionary, then map), "vmlhw", "vmosi" load with the translator; "sdl" again and
    // "durizer" with Initialize.
    const Case cases[] = {
        {"no translation", {}, "Type the command again"},
        {"before the map", {{"sdl.de.xml", "Aus sdl"}}, "Aus sdl"},
        {"after the map", {{"vmosi.de.xml", "Aus vmosi"}}, "Aus vmosi"},
        {"with the component", {{"durizer.de.xml", "Aus durizer"}}, "Aus durizer"},
        {"first of two later ones",
         {{"vmlhw.de.xml", "Aus vmlhw"}, {"durizer.de.xml", "Aus durizer"}},
         "Aus vmlhw"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        inFreshProcess([&c] {
            writeFile("sdl.err.xml",
                      "<errors><repair name=\"retype\">Type the command again</repair>"
                      "<message name=\"bad\">Invalid Command</message>"
                      "<device class=\"frontEnd\"><test name=\"frontEnd\">"
                      "<error message=\"bad\" repair=\"retype\" code=\"70001\"/>"
                      "</test></device></errors>");
            for (const auto& [file, translation] : c.dictionaries) {
                writeFile(file, dictionary("Type the command again", translation));
            }
            LoadedLibrary& lib = loadedLibrary();
            lib.initializeTranslator("de");
            lib.initialize(R"(<config component="durizer.so"/>)");
            const XmlObject error(lib.send("<bogus"));
            EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
            EXPECT_EQ(error.getAttribute("errorCode", ""), "70001");
            const XmlObject* repair = error.queryFirst("repairAction", "");
            ASSERT_NE(repair, nullptr) << error.toText();
            EXPECT_EQ(repair->value, c.repair);
        });
    }
}

}  // namespace
