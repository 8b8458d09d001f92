// The pointer test window's texts in a translation, through mousediag --lang on a private X
// server: Xft draws them as UTF-8 (umlauts, and letters beyond Latin-1), and without an Xft
// font the core font draws their Latin-1 form.

// GoogleTest before the X11 headers, whose macros clash with its names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "support/pointer_display.h"
#include "support/temporary_directory.h"

namespace {

const std::string kEnglish =
    "Move the cursor to each mouse and click the designated button. Press OK to begin testing.";
// The example German dictionary's translation.
const std::string kGerman =
    "Bewegen Sie den Mauszeiger zu jeder Maus und dr\xc3\xbc"
    "cken Sie die angezeigte Taste. "
    "Dr\xc3\xbc"
    "cken Sie OK, um den Test zu beginnen.";
// Czech has letters beyond Latin-1 (\xc5\x99 r with caron and others) beside Latin-1 ones.
const std::string kCzech =
    "P\xc5\x99"
    "esu\xc5\x88te kurzor ke ka\xc5\xbe"
    "d\xc3\xa9 my\xc5\xa1i a klikn\xc4\x9bte "
    "ur\xc4\x8d"
    "en\xc3\xbdm tla\xc4\x8d\xc3\xadtkem. Testov\xc3\xa1n\xc3\xad "
    "zah\xc3\xa1j\xc3\xadte tla\xc4\x8d\xc3\xadtkem OK.";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
    return text;
}

// What a core font would show of `text`, as UTF-8 again: "?" for each letter beyond Latin-1.
std::string coreFontForm(const std::string& text) {
    std::string utf8;
    for (const char c : latin1Of(text)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xc0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3f));
        }
    }
    return utf8;
}

struct Case {
    const char* what;
    const char* language;  // "de": examples/durizer.de.xml; "cs": kCzech in a dictionary
    bool xftFonts;         // false: Xft finds no font
    std::string shown;     // the main text the window shows
    std::string notShown;  // the same place does not show this (empty: not checked)
};

class WindowTexts : public ::testing::TestWithParam<Case> {};

TEST_P(WindowTexts, MainTextIsTheTranslationInTheFontDrawn) {
    const Case& c = GetParam();
    XvfbServer server(1024, 768);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    const ScopedWorkDir dictionaries;
    std::string dataDir = std::string(DURIZER_SOURCE_DIR) + "/examples";
    if (std::string(c.language) == "cs") {
        dataDir = dictionaries.path().string();
        dictionaries.write("durizer.cs.xml", "<dictionary><entry><key>" + kEnglish +
                                                 "</key><value>" + kCzech +
                                                 "</value></entry></dictionary>");
    }
    std::vector<std::pair<std::string, std::string>> environment = {
        {"DISPLAY", server.displayName()}, {"DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2")}};
    if (!c.xftFonts) {
        environment.emplace_back("FONTCONFIG_FILE", e2e::fixturePath("fonts") + "/no-fonts.conf");
    }
    e2e::HostProgram program({DURIZER_HOST_PATH, "--data-dir", dataDir, "--lang", c.language,
                              "--environment", "diagscd", "run", "mouse0", "--retries", "0"},
                             environment, {"KESTRIX_CD", "VORPEL"});
    ASSERT_TRUE(program.started());

    PointerWindowDriver driver(server.displayName(),
                               c.xftFonts ? X11TextFonts::xftFirst : X11TextFonts::coreOnly);
    ASSERT_TRUE(driver.connected());
    ASSERT_EQ(driver.drawsWithXft(), c.xftFonts);
    FoundPointerWindow window;
    ASSERT_TRUE(driver.waitForWindow(window, 60)) << program.standardError();
    const auto centredAt = [&](const std::string& text) {
        return window.width / 2 - driver.textWidth(text) / 2;
    };
    EXPECT_TRUE(driver.waitForText(window.main, centredAt(c.shown), window.height / 2, c.shown))
        << program.standardError();
    if (!c.notShown.empty()) {
        EXPECT_FALSE(driver.waitForText(window.main, centredAt(c.notShown), window.height / 2,
                                        c.notShown, 0));
    }
    driver.click(window.panes[0].window, e2e::kLeftButton, 2);
    driver.click(window.panes[1].window, e2e::kRightButton, 2);
    EXPECT_EQ(program.finish(), 0) << program.standardOutput() << program.standardError();
}

INSTANTIATE_TEST_SUITE_P(Translations, WindowTexts,
                         ::testing::Values(Case{"GermanUmlauts", "de", true, kGerman,
                                                replaced(kGerman, "\xc3\xbc", "u")},
                                           Case{"CzechBeyondLatin1", "cs", true, kCzech,
                                                coreFontForm(kCzech)},
                                           Case{"CzechWithoutXftFont", "cs", false, kCzech, ""}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
