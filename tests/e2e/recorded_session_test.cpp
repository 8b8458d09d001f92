// A Mouse Pointer Test session whose commands ask for nothing beyond the two panes gives, byte
// for byte, what the build before the fault checks gave: every reply and event (times masked),
// the window (title, classes, pane layout, and the screen's pixels at three moments with the
// seconds-left line masked) and the state file. The recording lives in
// tests/fixtures/recorded-session/; DURIZER_RECORD_SESSION=DIR writes a new one into DIR. The
// texts are drawn in one known face (tests/fixtures/fonts/dejavu-sans.conf), so the screens do
// not depend on the machine's fonts.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include "e2e/e2e_commands.h"
#include "e2e/e2e_display.h"
#include "e2e/e2e_host.h"
#include "host/system.h"
#include "support/pointer_display.h"
#include "xml/xml_object.h"

namespace {

namespace fs = std::filesystem;

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr const char* kFixture = "recorded-session";

// Times and processor numbers differ from run to run.
std::string masked(std::string text) {
    static const std::regex time(R"(\btime="[^"]*")");
    static const std::regex testTime(R"(\btestTime="[^"]*")");
    static const std::regex cpu(R"(Ran on CPU \d+)");
    text = std::regex_replace(text, time, "time=\"T\"");
    text = std::regex_replace(text, testTime, "testTime=\"T\"");
    return std::regex_replace(text, cpu, "Ran on CPU N");
}

// What the host saw: each command, the events it caused and its reply.
class Transcript {
  public:
    void send(const std::string& command) {
        e2e::hostEvents.clear();
        const std::string reply = loadedLibrary().send(command);
        text << "send " << command << "\n";
        for (const std::string& event : e2e::hostEvents) {
            text << "event " << masked(event) << "\n";
        }
        text << "reply " << masked(reply) << "\n";
    }
    void note(const std::string& what, const std::string& value) {
        text << what << " " << masked(value) << "\n";
    }
    std::string str() const { return text.str(); }

  private:
    std::ostringstream text;
};

std::string runCommand(const std::vector<std::pair<std::string, std::string>>& extra) {
    return e2e::runPointerTestCommand("mouse0", extra);
}

// Blocks until the user's side says the last window has gone.
void waitForTurn(int fd) {
    char turn = 0;
    EXPECT_EQ(read(fd, &turn, 1), 1);
}

// The host's side: one session with a passed run, a run ended with Escape, a run refused for
// its retries value, a passed run, then the state file. Each window after the first opens once
// the user's side has seen the one before close.
void hostSession(const std::string& transcriptPath, const std::string& statePath, int turns) {
    setEnvironmentVariable("KESTRIX_CD", "1");
    setEnvironmentVariable("VORPEL", nullptr);
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", e2e::fixturePath("sysfs-ps2").c_str());
    const std::string config = e2e::configuration("session.state");
    Transcript transcript;
    loadedLibrary().initialize(config.c_str());
    transcript.note("callback", loadedLibrary().registerCallback(&e2e::recordHostEvent));
    transcript.send("<catalog component=\"durizer.so\"/>");
    transcript.send("<id component=\"durizer.so\"/>");
    transcript.send(runCommand({{"retries", "0"}}));
    waitForTurn(turns);
    transcript.send(runCommand({{"retries", "0"}}));
    transcript.send(runCommand({{"retries", "9"}}));
    waitForTurn(turns);
    transcript.send(runCommand({{"retries", "0"}, {"checkUSBMouse", "0"}}));
    loadedLibrary().uninitialize(config.c_str());
    writeFile(transcriptPath, transcript.str());
    fs::copy_file("session.state", statePath, fs::copy_options::overwrite_existing);
}

// 64-bit FNV-1a over the pixels.
uint64_t digestOf(const std::vector<uint32_t>& pixels) {
    uint64_t hash = 14695981039346656037ull;
    for (uint32_t pixel : pixels) {
        for (int shift = 0; shift < 32; shift += 8) {
            hash = (hash ^ ((pixel >> shift) & 0xff)) * 1099511628211ull;
        }
    }
    return hash;
}

std::string hex(uint64_t value) {
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The window may close between two requests of the user's side; that is no failure.
int tolerateXError(Display*, XErrorEvent*) {
    return 0;
}

// The user's side: looks at the window and presses the buttons and keys.
class RecordingUser {
  public:
    explicit RecordingUser(const std::string& displayName) : driver(displayName) {
        XSetErrorHandler(tolerateXError);
    }

    bool connected() const { return driver.connected(); }
    std::string str() const { return text.str(); }

    bool waitForWindow() { return driver.waitForWindow(window, 60); }

    // Waits until the window has closed, then lets the host go on.
    bool windowClosed(int turns) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (driver.windowShown()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const char turn = 1;
        return write(turns, &turn, 1) == 1;
    }

    void describeWindow() {
        text << "window title=" << window.title << " class=" << window.className << " at "
             << window.x << "," << window.y << " size " << window.width << "x" << window.height
             << " overrideRedirect=" << window.overrideRedirect << "\n";
        for (const PaneWindow& pane : window.panes) {
            text << "pane class=" << pane.className << " at " << pane.x << "," << pane.y << " size "
                 << pane.width << "x" << pane.height << "\n";
        }
    }

    // Waits until both status lines show their texts, then notes the screen's digest. With an
    // expected digest, looks again for a while until the screen shows it.
    void screen(const std::string& label, const std::string& left, const std::string& right,
                const std::string& expected) {
        EXPECT_TRUE(paneShows(0, left)) << label;
        EXPECT_TRUE(paneShows(1, right)) << label;
        const std::string mainText =
            "Move the cursor to each mouse and click the designated button. Press OK to begin "
            "testing.";
        EXPECT_TRUE(driver.waitForText(window.main,
                                       window.width / 2 - driver.textWidth(mainText) / 2,
                                       window.height / 2, mainText))
            << label;
        std::string digest = stillDigest();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!expected.empty() && digest != expected &&
               std::chrono::steady_clock::now() < deadline) {
            digest = stillDigest();
        }
        text << "screen " << label << " " << digest << "\n";
        keepScreen(label, digest != expected);
    }

    void click(int pane, unsigned int button) { driver.click(window.panes[pane].window, button); }
    void pressEscape() { driver.pressKey(XK_Escape); }

  private:
    bool paneShows(int pane, const std::string& status) {
        const PaneWindow& shown = window.panes[pane];
        // Panes are a fifth of a 1024-pixel screen: the text four lines up, the status below.
        const int top = shown.height - 3 * driver.fontHeight();
        return driver.waitForText(shown.window, 0, top, status);
    }

    // The whole screen, with the seconds-left line under the main text painted white.
    std::vector<uint32_t> screenPixels() {
        std::vector<uint32_t> pixels =
            driver.pixels(DefaultRootWindow(driver.connection()), kScreenWidth, kScreenHeight);
        const int top = kScreenHeight / 2 + driver.fontHeight();
        for (int y = top; y < top + driver.fontHeight() && !pixels.empty(); ++y) {
            for (int x = 0; x < kScreenWidth; ++x) {
                pixels[static_cast<size_t>(y) * kScreenWidth + x] = 0xffffff;
            }
        }
        return pixels;
    }

    std::string screenDigest() {
        const std::vector<uint32_t> pixels = screenPixels();
        return pixels.empty() ? "none" : hex(digestOf(pixels));
    }

    // The digest once the screen has stayed the same for half a second: a pane may paint
    // twice as it comes up, and its picture's flash leaves it half painted for a moment.
    std::string stillDigest() {
        std::string digest = screenDigest();
        auto since = std::chrono::steady_clock::now();
        const auto deadline = since + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            const std::string next = screenDigest();
            if (next != digest) {
                digest = next;
                since = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - since >= std::chrono::milliseconds(500)) {
                break;
            }
        }
        return digest;
    }

    // With DURIZER_SESSION_SCREENS=DIR, a screen that differs from the recording (or every
    // screen, while recording) is written there as LABEL.ppm, to see what changed.
    void keepScreen(const std::string& label, bool differs) {
        const char* directory = std::getenv("DURIZER_SESSION_SCREENS");
        if (directory == nullptr || *directory == '\0' || !differs) {
            return;
        }
        const std::vector<uint32_t> pixels = screenPixels();
        std::string bytes =
            "P6\n" + std::to_string(kScreenWidth) + " " + std::to_string(kScreenHeight) + "\n255\n";
        for (uint32_t pixel : pixels) {
            bytes += static_cast<char>((pixel >> 16) & 0xff);
            bytes += static_cast<char>((pixel >> 8) & 0xff);
            bytes += static_cast<char>(pixel & 0xff);
        }
        writeFile((fs::path(directory) / (label + ".ppm")).string(), bytes);
    }

    PointerWindowDriver driver;
    FoundPointerWindow window;
    std::ostringstream text;
};

// The window tests' one face for both sides, the host's and the user's, while the test runs.
class KnownFace {
  public:
    KnownFace() {
        const char* old = std::getenv("FONTCONFIG_FILE");
        had = old != nullptr;
        previous = had ? old : "";
        use((e2e::fixturePath("fonts") + "/dejavu-sans.conf").c_str());
    }
    ~KnownFace() { use(had ? previous.c_str() : nullptr); }
    KnownFace(const KnownFace&) = delete;
    KnownFace& operator=(const KnownFace&) = delete;

  private:
    // Fontconfig reads its configuration again, also when this process has used it before.
    static void use(const char* file) {
        setEnvironmentVariable("FONTCONFIG_FILE", file);
        FcInitReinitialize();
    }

    bool had = false;
    std::string previous;
};

// The digest the recording gives for a screen label, or empty.
std::string recordedDigest(const std::string& recording, const std::string& label) {
    std::istringstream lines(recording);
    std::string line;
    const std::string prefix = "screen " + label + " ";
    while (std::getline(lines, line)) {
        if (line.rfind(prefix, 0) == 0) {
            return line.substr(prefix.size());
        }
    }
    return "";
}

TEST(RecordedSession, WithoutFaultChecksEverythingIsAsRecorded) {
    const char* recordTo = std::getenv("DURIZER_RECORD_SESSION");
    const bool recording = recordTo != nullptr && *recordTo != '\0';
    const fs::path fixture = fs::path(e2e::fixturePath(kFixture));
    const fs::path work =
        fs::temp_directory_path() / ("durizer-recorded-session-" + std::to_string(::getpid()));
    fs::create_directories(work);
    const std::string transcriptPath = (work / "host.txt").string();
    const std::string statePath = (work / "state.bin").string();
    const std::string recordedWindow = recording ? "" : readFile((fixture / "window.txt").string());
    const KnownFace face;

    XvfbServer server(kScreenWidth, kScreenHeight);
    ASSERT_TRUE(server.running()) << "Xvfb did not start";
    int turns[2];
    ASSERT_EQ(pipe(turns), 0);
    e2e::HostProcess host([&] {
        close(turns[1]);
        setEnvironmentVariable("DISPLAY", server.displayName().c_str());
        hostSession(transcriptPath, statePath, turns[0]);
    });
    close(turns[0]);

    RecordingUser user(server.displayName());
    ASSERT_TRUE(user.connected());
    // The passed run: one left press, both right presses, the second left press.
    ASSERT_TRUE(user.waitForWindow()) << "host: " << host.finish();
    user.describeWindow();
    user.screen("opened", "0 of 2", "0 of 2", recordedDigest(recordedWindow, "opened"));
    user.click(0, e2e::kLeftButton);
    user.screen("left-once", "1 of 2", "0 of 2", recordedDigest(recordedWindow, "left-once"));
    user.click(1, e2e::kRightButton);
    user.click(1, e2e::kRightButton);
    user.screen("right-passed", "1 of 2", "Passed", recordedDigest(recordedWindow, "right-passed"));
    user.click(0, e2e::kLeftButton);
    ASSERT_TRUE(user.windowClosed(turns[1]));
    // The run ended with Escape after one left press.
    ASSERT_TRUE(user.waitForWindow()) << "host: " << host.finish();
    user.click(0, e2e::kLeftButton);
    user.screen("escape-run", "1 of 2", "0 of 2", recordedDigest(recordedWindow, "escape-run"));
    user.pressEscape();
    ASSERT_TRUE(user.windowClosed(turns[1]));
    // The last run passes again, with checkUSBMouse="0".
    ASSERT_TRUE(user.waitForWindow()) << "host: " << host.finish();
    for (int pane : {0, 1}) {
        for (int press = 0; press < 2; ++press) {
            user.click(pane, pane == 0 ? e2e::kLeftButton : e2e::kRightButton);
        }
    }
    ASSERT_EQ(host.finish(), "");
    close(turns[1]);

    const std::string hostText = readFile(transcriptPath);
    const std::string stateBytes = readFile(statePath);
    fs::remove_all(work);
    if (recording) {
        fs::create_directories(recordTo);
        writeFile((fs::path(recordTo) / "host.txt").string(), hostText);
        writeFile((fs::path(recordTo) / "window.txt").string(), user.str());
        writeFile((fs::path(recordTo) / "state.bin").string(), stateBytes);
        GTEST_SKIP() << "recorded into " << recordTo;
    }
    EXPECT_EQ(hostText, readFile((fixture / "host.txt").string()));
    EXPECT_EQ(user.str(), recordedWindow);
    EXPECT_EQ(stateBytes, readFile((fixture / "state.bin").string()));
}

}  // namespace
