// Error maps applied to a failed test run, as a host sees the result: the device's class and
// the test name choose the entry, with the "frontEnd" class and test as fallbacks.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "run_host.h"
#include "xml/xml_object.h"

namespace {

// The PS/2 mouse of one fixture with the USB boot mouse of another plugged in: the pointer
// test with the USB check fails with "USB Mouse Detected" before any window opens.
class PluggedInUsbMouse {
  public:
    PluggedInUsbMouse() {
        const std::string fixtures = DURIZER_FIXTURES_DIR;
        std::filesystem::create_directories(dir.file("bus"));
        for (const char* part : {"class", "devices", "bus/serio"}) {
            std::filesystem::create_directory_symlink(fixtures + "/sysfs-ps2/" + part,
                                                      dir.file(part));
        }
        std::filesystem::create_directory_symlink(fixtures + "/usb-boot-mouse/bus/usb",
                                                  dir.file("bus/usb"));
    }
    const std::string& path() const { return dir.path(); }

  private:
    TempDir dir;
};

std::string errorEntry(const std::string& deviceClass, const std::string& test,
                       const std::string& code) {
    return "<device class=\"" + deviceClass + "\"><test name=\"" + test +
           "\"><error message=\"usb\" repair=\"unplug\" code=\"" + code + "\"/></test></device>";
}

TEST(ErrorMapFallback, FailedRunTakesTheCodeOfTheClassAndTestOrTheirFallbacks) {
    struct Case {
        const char* what;
        std::string devices;  // the device elements of the map
        const char* code;     // expected errorCode of the run's error
        bool repair;          // a repairAction child is expected
    };
    const Case cases[] = {
        {"class and test", errorEntry("mouseDevice", "pointerTest", "71003"), "71003", true},
        {"first class wins over the fallback class",
         errorEntry("mouseDevice", "pointerTest", "71003") +
             errorEntry("frontEnd", "frontEnd", "71001"),
         "71003", true},
        {"fallback test of the class", errorEntry("mouseDevice", "frontEnd", "71002"), "71002",
         true},
        {"fallback class", errorEntry("frontEnd", "frontEnd", "71001"), "71001", true},
        {"class known, test unknown: no other class is tried",
         errorEntry("mouseDevice", "otherTest", "71004") +
             errorEntry("frontEnd", "frontEnd", "71001"),
         "000000", false},
        {"fallback class, the test's own set", errorEntry("frontEnd", "pointerTest", "71005"),
         "71005", true},
        {"fallback class without the test or its fallback",
         errorEntry("frontEnd", "otherTest", "71006"), "000000", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PluggedInUsbMouse sysfs;
        TempDir dir;
        writeFile(dir.file("durizer.err.xml"),
                  "<errors><message name=\"usb\">USB Mouse Detected</message>"
                  "<repair name=\"unplug\">Unplug the USB mouse</repair>" +
                      c.devices + "</errors>");
        const HostRun run = runHost(
            {"--lang", "en", "--environment", "diagscd", "--answer", "0", "run", "mouse0",
             "--check-usb", "--retries", "0"},
            dir.path(), {{"KESTRIX_CD", ""}, {"VORPEL", ""}, {"DURIZER_SYSFS_ROOT", sysfs.path()}});
        EXPECT_EQ(run.status, 1) << run.err;
        const size_t at = run.out.find("<testResult");
        ASSERT_NE(at, std::string::npos) << run.out;
        const XmlObject result(run.out.substr(at));
        EXPECT_EQ(result.getAttribute("currentState", ""), "failed") << run.out;
        const std::vector<const XmlObject*> errors = result.childrenNamed("error");
        ASSERT_EQ(errors.size(), 1u) << run.out;
        EXPECT_EQ(errors[0]->getAttribute("caption", ""), "USB Mouse Detected");
        EXPECT_EQ(errors[0]->getAttribute("errorCode", ""), c.code) << run.out;
        const XmlObject* repair = errors[0]->queryFirst("repairAction", "");
        EXPECT_EQ(repair != nullptr, c.repair) << run.out;
        if (repair != nullptr) {
            EXPECT_EQ(repair->value, "Unplug the USB mouse");
        }
    }
}

}  // namespace
