/*
 * Checks the translator and the error maps against small files that each test writes into its own
 * directory. A dictionary NAME.LANGUAGE.xml maps English texts to translations; an error map
 * NAME.err.xml gives a caption its code and repair action for a device class and test. loadTexts
 * reads both kinds for one name, loadDictionary and loadErrorMap one kind each, and they have an
 * effect only after startTranslator. The tables are shared by the whole process, and what was
 * loaded first wins, so the order of the load calls is part of what is tested.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "runtime/debug_log.h"
#include "support/temporary_directory.h"
#include "text/format_text.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

// Each test runs in an empty directory with the translator as at load.
class TranslatorTest : public ::testing::Test {
  protected:
    void SetUp() override { resetTranslatorForTesting(); }
    void TearDown() override {
        // The debug switch is separate from the translator's state. Turning it off here also
        // covers a test that ends early after turning it on.
        setDebugEnabled(false);
        resetTranslatorForTesting();
    }

    // The texts go into the XML unescaped, so a key or value must not contain characters such as <
    // or &.
    static std::string entry(const std::string& key, const std::string& value) {
        return "<entry><key>" + key + "</key><value>" + value + "</value></entry>";
    }
    void dictionary(const std::string& file, const std::string& entries) const {
        dir.write(file, "<dictionary>" + entries + "</dictionary>");
    }

    ScopedWorkDir dir;
};

TEST_F(TranslatorTest, IdentityUntilStartedThenApostrophesBecomeBackquotes) {
    dictionary("sdl.de.xml", entry("Yes", "Ja"));
    loadTexts("sdl");  // ignored: not started
    EXPECT_EQ(translate("Yes"), "Yes");
    EXPECT_EQ(translate("it's"), "it's");
    EXPECT_EQ(currentLanguage(), "");
    EXPECT_FALSE(isTranslatorStarted());

    startTranslator("de");
    EXPECT_TRUE(isTranslatorStarted());
    EXPECT_EQ(currentLanguage(), "de");
    EXPECT_EQ(translate("Yes"), "Yes");  // nothing loaded yet
    // The apostrophe is replaced although no dictionary holds the text: it depends on the
    // translator being started, not on a translation being found.
    EXPECT_EQ(translate("it's"), "it`s");
    // Loads the same name as the ignored call above, which must not have marked it as already
    // loaded.
    loadTexts("sdl");
    EXPECT_EQ(translate("Yes"), "Ja");
    EXPECT_EQ(translate("yes"), "yes");  // keys match exactly
}

TEST_F(TranslatorTest, DictionaryEntriesAndTheFirstTranslationWins) {
    // One file with all the odd shapes: a repeated key, an empty value, an empty key, an unknown
    // element with its children in other letter cases, and an entry with two keys.
    dictionary("sdl.fr.xml", entry("Hello", "Bonjour") + entry("Hello", "Salut") +
                                 entry("Empty", "") + entry("", "Orphan") +
                                 "<anything><KEY>Quote</KEY><Value>l'appel</Value></anything>" +
                                 "<e><key>Two</key><key>Keys</key><value>Deux</value></e>");
    dictionary("vmlhw.fr.xml",
               entry("Hello", "Coucou") + entry("Empty", "Vide") + entry("Mouse", "Souris"));
    startTranslator("fr");
    loadTexts("sdl");
    loadTexts("vmlhw");
    // No such file exists; the tables loaded before must stay as they are.
    loadTexts("missing");

    struct Case {
        const char* english;
        const char* expected;
    };
    // The empty text stays empty: the entry with the empty key must not turn it into "Orphan".
    const Case cases[] = {
        {"Hello", "Bonjour"},  // first file, first entry
        {"Empty", "Vide"},     // an empty value is no translation
        {"Quote", "l`appel"},  // element names match without regard to case
        {"Two", "Deux"},       // the first key child counts
        {"Keys", "Keys"},     {"Mouse", "Souris"}, {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(translate(c.english), c.expected) << c.english;
    }
}

// Entries are placed next to the one read before when they sort right after it; every order
// of a file, repeats near and far, and a second file must still give each text its first
// translation.
TEST_F(TranslatorTest, EveryOrderOfEntriesGivesTheFirstTranslation) {
    std::vector<int> numbers;
    for (int i = 0; i < 120; ++i) {
        numbers.push_back(i);
    }
    // As text, "Device 10" sorts before "Device 2", so neither the ascending nor the descending
    // numbers come in plain text order.
    std::vector<int> descending(numbers.rbegin(), numbers.rend());
    // Repeats next to each other (6 at positions 1 and 2) and far apart (7 at 3 and 13, 100 at 6
    // and 10). The expected translations are those of the first positions: t1, t3 and t6.
    std::vector<int> repeats = {5, 6, 6, 7, 3, 5, 100, 10, 11, 1, 100, 2, 20, 7};
    for (const std::vector<int>& order : {numbers, descending, repeats}) {
        // The first translation wins, so the entries of the previous order would hide those of
        // this one if they were kept.
        resetTranslatorForTesting();
        std::string entries;
        std::map<int, std::string> first;
        for (size_t i = 0; i < order.size(); ++i) {
            // The translation is the entry's position in the file, so a wrong result shows which
            // of the repeats was taken.
            const std::string translation = "t" + std::to_string(i);
            entries += entry("Device " + std::to_string(order[i]), translation);
            // emplace leaves an existing key alone, which gives the map the same rule that is
            // expected of the translator.
            first.emplace(order[i], translation);
        }
        dictionary("sdl.xx.xml", entries);
        // 6 and 7 are in each of the three orders, so "later" must lose; 500 is in none of them
        // and must be added to the table already filled.
        dictionary("vmlhw.xx.xml", entry("Device 6", "later") + entry("Device 500", "new") +
                                       entry("Device 7", "later"));
        startTranslator("xx");
        loadTexts("sdl");
        loadTexts("vmlhw");
        for (const auto& [number, translation] : first) {
            EXPECT_EQ(translate("Device " + std::to_string(number)), translation) << number;
        }
        EXPECT_EQ(translate("Device 500"), "new");
        EXPECT_EQ(translate("Device 1000"), "Device 1000");
    }
}

TEST_F(TranslatorTest, EmptyLanguageNamesTheFileWithTwoDots) {
    dictionary("sdl..xml", entry("Yes", "Oui"));
    startTranslator("");
    loadDictionary("sdl");
    EXPECT_EQ(translate("Yes"), "Oui");
    // An empty language reads the same as a translator that is not started, yet the dictionary
    // above was used; only isTranslatorStarted tells the two apart.
    EXPECT_EQ(currentLanguage(), "");
}

TEST_F(TranslatorTest, MalformedFilesAreLoggedAndSkipped) {
    // The entry before the break is complete on purpose: a loader that kept what it had read so
    // far would answer "Ja" below instead of "Jawohl".
    dir.write("sdl.de.xml", "<dictionary><entry><key>Yes</key><value>Ja</value></entry><oops");
    dictionary("vmlhw.de.xml", entry("No", "Nein") + entry("Yes", "Jawohl"));
    dir.write("sdl.err.xml", "<errors><message name='m'>Broken</message><device");
    startTranslator("de");
    // The log is written only while debugging is on, so this has to come before the loads whose
    // messages are captured.
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    loadTexts("sdl");
    loadTexts("vmlhw");
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("sdl.de.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("sdl.err.xml"), std::string::npos) << log;
    EXPECT_NE(log.find("XML Parsing Error"), std::string::npos) << log;
    // Nothing of the broken dictionary is used, the next one loads whole.
    EXPECT_EQ(translate("Yes"), "Jawohl");
    EXPECT_EQ(translate("No"), "Nein");
}

// A translated format wider than the English one could make a text of any size: the English
// format is used, and the log says why.
TEST_F(TranslatorTest, TranslatedFormatWiderThanTheEnglishIsLoggedAndNotUsed) {
    // The first translation asks for a text at least 900 million characters wide; the second has
    // no width and stays usable, so one bad entry does not spoil the dictionary.
    dictionary("durizer.de.xml", entry("Device Diagnosis for %s", "%900000000s") +
                                     entry("left button failure, errorCode=%x", "Fehler %x"));
    startTranslator("de");
    loadDictionary("durizer");
    setDebugEnabled(true);
    testing::internal::CaptureStderr();
    EXPECT_EQ(translatedFormat("Device Diagnosis for %s", FormatArgument::text),
              "Device Diagnosis for %s");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("%900000000s"), std::string::npos) << log;
    EXPECT_EQ(translatedFormat("left button failure, errorCode=%x", FormatArgument::hexNumber),
              "Fehler %x");
}

TEST_F(TranslatorTest, RestartingDiscardsEveryTable) {
    dictionary("sdl.de.xml", entry("Yes", "Ja"));
    // The error map is a second table besides the dictionary. Its message is the same "Yes", so
    // one caption can show below that both are gone.
    dir.write("sdl.err.xml",
              "<e><message name='m'>Yes</message>"
              "<device class='c'><test name='t'><error message='m' code='1'/></test></device></e>");
    startTranslator("de");
    loadTexts("sdl");
    startTranslator("it");
    EXPECT_EQ(translate("Yes"), "Yes");
    // Had the map survived the restart, this error would get code 1; "000000" is the code of an
    // error that no map knows.
    MdaError error("Yes", "");
    error.applyErrorMap("c", "t");
    EXPECT_EQ(error.errorCode, "000000");
    EXPECT_EQ(currentLanguage(), "it");
}

// Errors name their message and repair, which are defined only after the devices, so the names can
// be resolved only once the whole file is read. Of repeated definitions the first holds: the
// second "pointerTest" set (998), the second "mouseDevice" element (997) and the second
// "leftButton" message must never show. "undefinedName" and "laterName" have no message here, so
// no caption can reach codes 104 and 105.
const char* const kErrorMapFile =
    "<errorMap>"
    "<device class='mouseDevice'>"
    "<test name='pointerTest'>"
    "<error message='leftButton' repair='replaceMouse' code='101'/>"
    "<error message='leftButtonAgain' code='999'/>"  // same English message: dropped
    "<error message='usbMouse' repair='unplug' code='103'/>"
    "<error message='undefinedName' code='104'/>"
    "<error message='laterName' code='105'/>"
    "</test>"
    "<test name='frontEnd'><error message='generic' code='200'/></test>"
    "<test name='pointerTest'><error message='usbMouse' code='998'/></test>"
    "</device>"
    "<device class='frontEnd'>"
    "<test name='frontEnd'><error message='generic' repair='callUs' code='300'/></test>"
    "</device>"
    "<device class='mouseDevice'><test name='other'><error message='generic' code='997'/>"
    "</test></device>"
    "<message name='leftButton'>Left button was not pressed</message>"
    "<message name='leftButtonAgain'>Left button was not pressed</message>"
    "<message name='leftButton'>Defined twice</message>"
    "<message name='usbMouse'>A USB mouse is plugged in</message>"
    "<message name='generic'>Something failed</message>"
    "<message name='empty'></message>"
    "<Repair name='replaceMouse'>Replace the mouse</Repair>"
    "<repair name='unplug'>Unplug the USB mouse</repair>"
    "<repair name='callUs'>Call support</repair>"
    "<unknown name='x'>ignored</unknown>"
    "</errorMap>";

// The caption is the text an error is raised with; the expected fields are what the error holds
// after the map was applied.
struct ErrorCase {
    const char* deviceClass;
    const char* testName;
    const char* caption;
    const char* expectedCaption;
    const char* expectedCode;
    const char* expectedRepair;
};

// Each case gets a fresh error, so no code or repair action carries over from the case before. A
// caption without an entry is expected to end with code "000000" and an empty repair action, and
// the detail must come through unchanged in every case.
void expectErrorCases(const ErrorCase* cases, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const ErrorCase& c = cases[i];
        SCOPED_TRACE(std::string(c.deviceClass) + "/" + c.testName + ": " + c.caption);
        MdaError error(c.caption, "detail");
        error.applyErrorMap(c.deviceClass, c.testName);
        EXPECT_EQ(error.caption, c.expectedCaption);
        EXPECT_EQ(error.errorCode, c.expectedCode);
        EXPECT_EQ(error.repairAction, c.expectedRepair);
        EXPECT_EQ(error.detail, "detail");
    }
}

TEST_F(TranslatorTest, ErrorMapsGiveCodesAndRepairActionsWithFallbacks) {
    dir.write("sdl.err.xml", kErrorMapFile);
    // Only two of the map's texts are translated, so the other captions and repair actions show
    // that a missing translation leaves the English text.
    dictionary("sdl.de.xml",
               entry("Replace the mouse", "Maus ersetzen") +
                   entry("Left button was not pressed", "Linke Taste nicht gedrückt"));
    startTranslator("de");
    loadTexts("sdl");

    // The first case goes from the caption to message "leftButton", code 101 and repair
    // "replaceMouse", whose text is then translated. The fallback is chosen by set, not by
    // caption: "pointerTest" has a set of its own, so "Something failed" gets "000000" there
    // although "frontEnd" knows it. Test "other" gets 200 and not 997, because the class's second
    // element was dropped.
    const ErrorCase cases[] = {
        {"mouseDevice", "pointerTest", "Left button was not pressed", "Linke Taste nicht gedrückt",
         "101", "Maus ersetzen"},
        {"mouseDevice", "pointerTest", "A USB mouse is plugged in", "A USB mouse is plugged in",
         "103", "Unplug the USB mouse"},
        // The map knows the English caption only.
        {"mouseDevice", "pointerTest", "Linke Taste nicht gedrückt", "Linke Taste nicht gedrückt",
         "000000", ""},
        {"mouseDevice", "pointerTest", "Something failed", "Something failed", "000000", ""},
        // A test without a set falls back to test "frontEnd" of the same class.
        {"mouseDevice", "otherTest", "Something failed", "Something failed", "200", ""},
        {"mouseDevice", "other", "Something failed", "Something failed", "200", ""},
        // A class without a map falls back to class "frontEnd".
        {"keyboard", "keyTest", "Something failed", "Something failed", "300", "Call support"},
        {"frontEnd", "frontEnd", "Something failed", "Something failed", "300", "Call support"},
        {"keyboard", "keyTest", "Left button was not pressed", "Left button was not pressed",
         "000000", ""},
    };
    expectErrorCases(cases, std::size(cases));
}

TEST_F(TranslatorTest, PendingTextsTakeTheTranslationOfALaterDictionary) {
    // The only translation known when the error map is read; the texts about the USB mouse are
    // still waiting for theirs.
    dictionary("sdl.ja.xml", entry("Replace the mouse", "first"));
    dir.write("sdl.err.xml", kErrorMapFile);
    dir.write("vmlhw.err.xml",
              "<e><message name='laterName'>Defined later</message>"
              "<device class='mouseDevice'><test name='pointerTest'>"
              "<error message='laterName' code='555'/></test></device></e>");
    // Translates the waiting texts and offers a second translation for "Replace the mouse", which
    // must not replace "first".
    dictionary("durizer.ja.xml", entry("A USB mouse is plugged in", "usb-ja") +
                                     entry("Unplug the USB mouse", "unplug-ja") +
                                     entry("Replace the mouse", "second") +
                                     entry("Defined later", "later-ja"));
    startTranslator("ja");
    // The order matters: the map comes with the first name, while the translations of its USB
    // texts come only with the last.
    loadTexts("sdl");
    loadTexts("vmlhw");
    loadTexts("durizer");

    // The left button's caption is in no dictionary and stays English, while its repair action,
    // translated by the first one, is "first".
    const ErrorCase cases[] = {
        {"mouseDevice", "pointerTest", "A USB mouse is plugged in", "usb-ja", "103", "unplug-ja"},
        {"mouseDevice", "pointerTest", "Left button was not pressed", "Left button was not pressed",
         "101", "first"},
        // Defined by a later file only: the earlier error stays without message; the class keeps
        // its first map, so the later device element is discarded.
        {"mouseDevice", "pointerTest", "Defined later", "Defined later", "000000", ""},
    };
    expectErrorCases(cases, std::size(cases));
    EXPECT_EQ(translate("A USB mouse is plugged in"), "usb-ja");
    EXPECT_EQ(translate("Replace the mouse"), "first");
}

TEST_F(TranslatorTest, ErrorMapsNeedTheTranslator) {
    dir.write("sdl.err.xml", kErrorMapFile);
    // Ignored, as the translator is not started. With the map loaded, the case below would get
    // code 101 and a repair action.
    loadErrorMap("sdl");
    const ErrorCase cases[] = {
        {"mouseDevice", "pointerTest", "Left button was not pressed", "Left button was not pressed",
         "000000", ""},
    };
    expectErrorCases(cases, std::size(cases));
}

}  // namespace
