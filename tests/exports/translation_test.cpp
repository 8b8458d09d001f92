// Dictionaries and error maps read from the current directory, as the host's calls load them.

#include <string>

#include <gtest/gtest.h>

#include "library_host.h"
#include "xml/xml_object.h"

namespace {

// Checks the language in which replies and events reach the host. Each test runs in a fresh
// process, so no loaded text or recorded event carries over. It writes the files first, then calls
// initializeTranslator (or leaves it out) and initialize, and registers recordEvent. It then
// compares attributes of the returned XML and of the entries in recordedEvents with the texts
// written.
const char* const kConfig = R"(<config component="durizer.so"/>)";

std::string dictionary(const std::string& entries) {
    return "<dictionary>" + entries + "</dictionary>";
}

std::string entry(const std::string& key, const std::string& value) {
    return "<entry><key>" + key + "</key><value>" + value + "</value></entry>";
}

// "Success" stands in two dictionaries with different values, so the answer "Erfolg" or "Gelungen"
// tells which one supplied it. The other keys each stand in one file only, so their translation
// shows that this file was loaded.
void writeGermanTexts() {
    writeFile("sdl.de.xml",
              dictionary(entry("Success", "Erfolg") + entry("Invalid Command", "Befehl unbekannt") +
                         entry("Uninitialized Test Component", "Nicht bereit")));
    writeFile("vmlhw.de.xml", dictionary(entry("Success", "Gelungen")));
    writeFile("vmosi.de.xml", dictionary(entry("Error", "Fehler")));
    writeFile("durizer.de.xml", dictionary(entry("Building Catalog", "Katalog")));
    // The error element joins the map by name: "badCommand" leads to the English text "Invalid
    // Command", "retype" to the advice, and both get code 70001.
    writeFile("sdl.err.xml", R"(<errors>
  <repair name="retype">Type the command again</repair>
  <message name="badCommand">Invalid Command</message>
  <device class="frontEnd">
    <test name="frontEnd">
      <error message="badCommand" repair="retype" code="70001"/>
    </test>
  </device>
</errors>
)");
}

// The caption of the first event sent since `before` events had been recorded.
std::string firstEventCaption(size_t before) {
    // EXPECT_LT records a failure but lets the function go on, so the index is checked again
    // before use and a missing event gives an empty caption.
    const size_t index = before;
    EXPECT_LT(index, recordedEvents.size());
    return index < recordedEvents.size()
               ? XmlObject(recordedEvents[index]).getAttribute("caption", "")
               : std::string();
}

TEST(Translation, SuiteAndComponentTextsReachRepliesAndEvents) {
    inFreshProcess([] {
        writeGermanTexts();
        LoadedLibrary& lib = loadedLibrary();
        lib.initializeTranslator("de");
        // This comes before initialize on purpose: the translated refusal shows that the suite's
        // dictionaries are in use from initializeTranslator on.
        EXPECT_EQ(XmlObject(lib.send("<id/>")).getAttribute("caption", ""), "Nicht bereit");

        lib.initialize(kConfig);
        // "sdl" is loaded before "vmlhw": its translation wins.
        EXPECT_EQ(XmlObject(lib.registerCallback(&recordEvent)).getAttribute("status", ""),
                  "Erfolg");

        // A command that does not parse gets the error map's code and repair advice.
        const XmlObject error(lib.send("<bogus"));
        EXPECT_EQ(error.getAttribute("caption", ""), "Befehl unbekannt");
        EXPECT_EQ(error.getAttribute("errorCode", ""), "70001");
        const XmlObject* repair = error.queryFirst("repairAction", "");
        ASSERT_NE(repair, nullptr) << error.toText();
        EXPECT_EQ(repair->value, "Type the command again");
        EXPECT_EQ(firstEventCaption(0), "Fehler");
        // Only the start of the description is compared: rfind from position 0 yields 0 just when
        // the text begins with the code.
        EXPECT_EQ(
            XmlObject(recordedEvents[0]).getAttribute("description", "").rfind("70001 - ;", 0), 0u);

        // The component's own domain comes with Initialize ...
        size_t before = recordedEvents.size();
        lib.send("<catalog/>");
        EXPECT_EQ(firstEventCaption(before), "Katalog");
        // ... and a later InitializeTCTranslator reloads only the suite's domains.
        lib.initializeTranslator("de");
        before = recordedEvents.size();
        lib.send("<catalog/>");
        EXPECT_EQ(firstEventCaption(before), "Building Catalog");
        EXPECT_EQ(XmlObject(lib.registerCallback(&recordEvent)).getAttribute("status", ""),
                  "Erfolg");
    });
}

TEST(Translation, MalformedDictionaryIsSkippedAndTheOthersLoad) {
    inFreshProcess([] {
        writeGermanTexts();
        // Replaces the good file with one whose elements are left open. Its "Success" entry has no
        // value, so the status must come from the "vmlhw" dictionary.
        writeFile("sdl.de.xml", "<dictionary><entry><key>Success</key>");
        LoadedLibrary& lib = loadedLibrary();
        StderrCapture capture;  // the translator may log the skipped file
        lib.initializeTranslator("de");
        lib.initialize(kConfig);
        EXPECT_TRUE(lib.isInitialized());
        EXPECT_EQ(XmlObject(lib.registerCallback(&recordEvent)).getAttribute("status", ""),
                  "Gelungen");
        lib.send("<bogus/>");
        EXPECT_EQ(firstEventCaption(0), "Fehler");
        const size_t before = recordedEvents.size();
        lib.send("<catalog/>");
        EXPECT_EQ(firstEventCaption(before), "Katalog");
    });
}

TEST(Translation, WithoutTranslatorTextsStayEnglish) {
    inFreshProcess([] {
        // The files are present but initializeTranslator is not called, so English captions, code
        // 000000 and no repair advice show that neither dictionaries nor error map were applied.
        writeGermanTexts();
        LoadedLibrary& lib = loadedLibrary();
        lib.initialize(kConfig);
        EXPECT_EQ(XmlObject(lib.registerCallback(&recordEvent)).getAttribute("status", ""),
                  "Success");
        const XmlObject error(lib.send("<bogus"));
        EXPECT_EQ(error.getAttribute("caption", ""), "Invalid Command");
        EXPECT_EQ(error.getAttribute("errorCode", ""), "000000");
        EXPECT_EQ(error.queryFirst("repairAction", ""), nullptr);
    });
}

}  // namespace
