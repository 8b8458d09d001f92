/*
 * Exercises the runDiagnosis command from the XML text handed to the component down to the single
 * diagnosis, and checks the reply elements and the events sent to the host. A test hangs scripted
 * diagnoses on the device disk0 and then either sends the command through the component's
 * dispatcher or calls run on one diagnosis directly. The first way shows how a device merges the
 * findings of its diagnoses into one verdict; the second shows the element a diagnosis builds
 * before that merge. The global theComponent and the translator are shared state, so tests that
 * change them put them back.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "run_fixture.h"
#include "support/temporary_directory.h"
#include "text/mda_error.h"
#include "text/translator.h"

namespace {

// Gives each test a fresh component with one device, disk0, that has no diagnoses yet. A test adds
// those it needs before it sends the command.
class DiagnosisRun : public RunFixture {
  protected:
    PlainDevice* device = nullptr;

    void SetUp() override {
        // The base must run first: it creates the component that addDevice puts the device into.
        RunFixture::SetUp();
        device = addDevice("disk0", "Disk", "Disk");
    }

    // A diagnosis that answers with the given verdict ("" leaves currentState out).
    ScriptedDiagnosis* addVerdict(const std::string& diagnosisName, const std::string& verdict) {
        // The verdict is captured by value because the lambda is stored in the diagnosis and runs
        // later, when the reference parameter may already be gone.
        auto* diagnosis = new ScriptedDiagnosis(
            diagnosisName, device, [verdict](ScriptedDiagnosis& d, XmlObject& result) {
                d.addInfo(result, "checked " + d.name);
                // An absent currentState differs from an empty one here, so the attribute is not
                // written at all for "".
                if (!verdict.empty()) {
                    result.setAttribute("currentState", verdict);
                }
            });
        device->addDiagnosis(diagnosis);
        // The pointer is handed back so that a test can still change the diagnosis, such as its
        // caption, after the device has it.
        return diagnosis;
    }

    // The device name is pasted into the tag as it stands, so it must not contain characters that
    // XML would need escaped. An unknown name is fine and leads to the error reply.
    XmlObject runDiagnosisCommand(const std::string& deviceName = "disk0") {
        return XmlObject(
            component->execute("<runDiagnosis device=\"" + deviceName + "\" component=\"comp\"/>"));
    }

    // The names keep their order in the element, so a comparison with a full list checks the order
    // and also that no extra attribute has crept in.
    static std::vector<std::string> attributeNames(const XmlObject& element) {
        std::vector<std::string> names;
        for (const XmlAttribute& a : element.attributes) {
            names.push_back(a.name);
        }
        return names;
    }
};

// The cases fix a ranking of verdicts: unavailable outweighs failed, and failed outweighs passed.
// A diagnosis that gives no verdict counts as failed, so {"passed", ""} yields "failed".
TEST_F(DiagnosisRun, TheDeviceVerdictGathersTheDiagnoses) {
    struct Case {
        std::vector<std::string> verdicts;
        const char* expected;
    };
    const Case cases[] = {
        {{"passed", "passed"}, "passed"},           {{"passed", "unavailable"}, "unavailable"},
        {{"failed", "unavailable"}, "unavailable"}, {{"passed", ""}, "failed"},
        {{"failed", "passed"}, "failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // The cases share one device, so the diagnoses of the previous case have to go first.
        // Clearing the list after the deletes matters as well: otherwise the next run would call
        // objects that no longer exist.
        for (Diagnosis* old : device->diagnoses) {
            delete old;
        }
        device->diagnoses.clear();
        for (size_t i = 0; i < c.verdicts.size(); ++i) {
            addVerdict("diag" + std::to_string(i), c.verdicts[i]);
        }
        XmlObject reply = runDiagnosisCommand();
        EXPECT_EQ(reply.name, "diagnosisResult");
        EXPECT_EQ(reply.getAttribute("currentState", ""), c.expected);
        // The findings of every diagnosis, in order; their own attributes stay behind.
        ASSERT_EQ(reply.children.size(), c.verdicts.size());
        // The diagnoses are named by their index, so the captions prove the order: the first child
        // must read "checked diag0", the second "checked diag1".
        for (size_t i = 0; i < c.verdicts.size(); ++i) {
            EXPECT_EQ(reply.children[i].name, "info");
            EXPECT_EQ(reply.children[i].getAttribute("caption", ""),
                      "checked diag" + std::to_string(i));
        }
        EXPECT_EQ(reply.getAttribute("Diagnosis", "none"), "none");
    }
}

// Three diagnoses give nine events, a started, finished and update event for each. The percentage
// counts finished diagnoses and is cut off, not rounded: 1 of 3 gives 33, 2 of 3 gives 66, and 3
// of 3 gives 100.
TEST_F(DiagnosisRun, EachDiagnosisIsAnnouncedAndCounted) {
    addVerdict("first", "passed");
    // With a caption set, the events show it in place of the name; the other two diagnoses have
    // none and appear under their names.
    addVerdict("second", "passed")->caption = "Second check";
    addVerdict("third", "passed");
    runDiagnosisCommand();

    std::vector<XmlObject> seen = events();
    ASSERT_EQ(seen.size(), 9u);
    const char* percents[] = {"33", "66", "100"};
    const char* texts[] = {"Disk - first", "Disk - Second check", "Disk - third"};
    // The events of diagnosis i start at index 3 * i, so for i = 1 they are seen[3], seen[4] and
    // seen[5].
    for (size_t i = 0; i < 3; ++i) {
        const XmlObject& started = seen[3 * i];
        const XmlObject& finished = seen[3 * i + 1];
        const XmlObject& update = seen[3 * i + 2];
        EXPECT_EQ(started.getAttribute("caption", ""), "Diagnosis Started");
        EXPECT_EQ(started.getAttribute("description", ""), texts[i]);
        EXPECT_EQ(finished.getAttribute("caption", ""), "Diagnosis Finished");
        EXPECT_EQ(finished.getAttribute("description", ""), texts[i]);
        EXPECT_EQ(update.name, "diagUpdate");
        EXPECT_EQ(attributeNames(update), (std::vector<std::string>{"device", "percentComplete"}));
        EXPECT_EQ(update.getAttribute("device", ""), "disk0");
        EXPECT_EQ(update.getAttribute("percentComplete", ""), percents[i]);
    }
}

// With no diagnosis to lower it, the device verdict is passed. No event goes out either, since
// progress is tied to the diagnoses and there are none to count.
TEST_F(DiagnosisRun, ADeviceWithoutDiagnosesPassesSilently) {
    XmlObject reply = runDiagnosisCommand();
    EXPECT_EQ(attributeNames(reply),
              (std::vector<std::string>{"device", "caption", "currentState", "testTime"}));
    EXPECT_EQ(reply.getAttribute("device", ""), "disk0");
    EXPECT_EQ(reply.getAttribute("caption", ""), "Device Diagnosis for Disk");
    EXPECT_EQ(reply.getAttribute("currentState", ""), "passed");
    // The time depends on the clock, so the check asks just for a value that is not empty.
    EXPECT_NE(reply.getAttribute("testTime", ""), "");
    EXPECT_TRUE(reply.children.empty());
    EXPECT_TRUE(events().empty());
}

// One broken diagnosis must not cost the user the findings of the rest. The device holds one
// without a device of its own, one that throws and one that passes, and the reply has to carry a
// finding for all three.
TEST_F(DiagnosisRun, AFailingDiagnosisIsReportedInsideAndTheOthersStillRun) {
    auto* orphan = new ScriptedDiagnosis("orphan", nullptr, [](ScriptedDiagnosis&, XmlObject&) {
        ADD_FAILURE() << "diagnose runs without a device";
    });
    // Adding a diagnosis to a device does not fill in the diagnosis's own device pointer, so this
    // one still has none when it runs.
    device->addDiagnosis(orphan);
    device->addDiagnosis(new ScriptedDiagnosis(
        "thrower", device,
        [](ScriptedDiagnosis&, XmlObject&) { throw std::runtime_error("bad sector"); }));
    addVerdict("last", "passed");

    XmlObject command("<runDiagnosis device=\"disk0\" component=\"comp\"/>");
    // Calling run directly shows the attributes of the diagnosis's own element, which the device's
    // reply does not take over.
    XmlObject alone = orphan->run(command);
    EXPECT_EQ(alone.getAttribute("device", ""), "disk0");  // the command's, without a device
    // The name comes from the live component, not from the command, which says "comp".
    EXPECT_EQ(alone.getAttribute("component", ""), "testComponent");
    EXPECT_EQ(alone.getAttribute("Diagnosis", ""), "orphan");
    EXPECT_EQ(alone.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(alone.children.size(), 1u);
    EXPECT_EQ(alone.children[0].getAttribute("caption", ""), "Device not found");

    XmlObject reply = runDiagnosisCommand();
    // The passing diagnosis at the end does not lift the verdict: a failure found earlier stands.
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(reply.children.size(), 3u);
    EXPECT_EQ(reply.children[0].getAttribute("caption", ""), "Device not found");
    EXPECT_EQ(reply.children[0].value, "");
    EXPECT_EQ(reply.children[1].getAttribute("caption", ""), "Varnel Diagnostics internal error");
    // The text names the device and the diagnosis before the exception's own message, so the
    // reader can tell which one broke.
    EXPECT_EQ(reply.children[1].value, "disk0, thrower, bad sector");
    EXPECT_EQ(reply.children[2].name, "info");
}

// When the device is not found there is nothing to run, so the reply is a diagOutput whose type
// attribute names the result that was asked for. The component name is echoed from the command,
// and the error's text is the device name that was looked up.
TEST_F(DiagnosisRun, AnUnknownDeviceGetsAFailedDiagOutput) {
    XmlObject reply = runDiagnosisCommand("disk7");
    EXPECT_EQ(reply.name, "diagOutput");
    EXPECT_EQ(attributeNames(reply),
              (std::vector<std::string>{"type", "component", "device", "currentState"}));
    EXPECT_EQ(reply.getAttribute("type", ""), "diagnosisResult");
    EXPECT_EQ(reply.getAttribute("component", ""), "comp");
    EXPECT_EQ(reply.getAttribute("device", ""), "disk7");
    EXPECT_EQ(reply.getAttribute("currentState", ""), "failed");
    ASSERT_EQ(reply.children.size(), 1u);
    EXPECT_EQ(reply.children[0].getAttribute("caption", ""), "Device not found");
    EXPECT_EQ(reply.children[0].value, "disk7");
}

TEST_F(DiagnosisRun, ReportingOperationsAppendTheirElements) {
    PlainDevice* other = addDevice("disk1", "Disk", "Disk");
    auto* diagnosis =
        new ScriptedDiagnosis("smart", device, [&](ScriptedDiagnosis& d, XmlObject& result) {
            d.addInfo(result, "Temperature normal");
            d.addWarning(result, "Reallocated sectors", "12");
            d.addFormattedTextFile(result, "smart.txt");
            // A null device argument falls back to the diagnosis's own device, which gives device
            // disk0 and subDevice disk1. The next call passes a device and no sub-device, so the
            // subDevice attribute is left out.
            d.addDeviceAction(result, "reformat", "Reformat the disk", nullptr, other);
            d.addDeviceAction(result, "eject", "Eject", other);
            d.addError(result, "Disk failing", "threshold exceeded");
            result.setAttribute("currentState", "failed");
        });
    device->addDiagnosis(diagnosis);
    XmlObject command("<runDiagnosis device=\"disk0\"/>");
    XmlObject result = diagnosis->run(command);
    EXPECT_TRUE(diagnosis->failed);
    // testTime stands after currentState because it is added once the body has returned.
    EXPECT_EQ(attributeNames(result), (std::vector<std::string>{"component", "device", "Diagnosis",
                                                                "currentState", "testTime"}));
    ASSERT_EQ(result.children.size(), 6u);

    const XmlObject& info = result.children[0];
    EXPECT_EQ(info.name, "info");
    EXPECT_EQ(attributeNames(info), (std::vector<std::string>{"component", "device", "caption"}));
    EXPECT_EQ(info.getAttribute("component", ""), "testComponent");
    EXPECT_EQ(info.getAttribute("device", ""), "disk0");

    const XmlObject& warning = result.children[1];
    EXPECT_EQ(warning.name, "warning");
    EXPECT_EQ(warning.getAttribute("caption", ""), "Reallocated sectors");
    EXPECT_EQ(warning.value, "12");

    EXPECT_EQ(result.children[2].name, "formattedTextFile");
    EXPECT_EQ(result.children[2].getAttribute("filename", ""), "smart.txt");

    const XmlObject& reformat = result.children[3];
    EXPECT_EQ(reformat.name, "deviceAction");
    EXPECT_EQ(attributeNames(reformat),
              (std::vector<std::string>{"caption", "component", "device", "subDevice"}));
    EXPECT_EQ(reformat.getAttribute("device", ""), "disk0");
    EXPECT_EQ(reformat.getAttribute("subDevice", ""), "disk1");
    ASSERT_EQ(reformat.children.size(), 1u);
    EXPECT_EQ(reformat.children[0].name, "reformat");
    EXPECT_EQ(result.children[4].getAttribute("device", ""), "disk1");
    EXPECT_EQ(result.children[4].getAttribute("subDevice", "none"), "none");

    const XmlObject& error = result.children[5];
    EXPECT_EQ(error.name, "error");
    EXPECT_EQ(error.getAttribute("caption", ""), "Disk failing");
    EXPECT_EQ(error.value, "threshold exceeded");
}

// The component name in the result has two sources: theComponent if there is one, otherwise the
// command's attribute. The elements added by the body have no command to fall back on, so their
// component attribute is present but empty.
TEST_F(DiagnosisRun, WithoutAComponentTheCommandNamesTheComponent) {
    auto* diagnosis =
        new ScriptedDiagnosis("quiet", device, [](ScriptedDiagnosis& d, XmlObject& result) {
            d.addInfo(result, "fine");
            result.setAttribute("currentState", "passed");
        });
    device->addDiagnosis(diagnosis);
    theComponent = nullptr;
    XmlObject command("<runDiagnosis device=\"disk0\" component=\"fromCommand\"/>");
    XmlObject result = diagnosis->run(command);
    EXPECT_EQ(result.getAttribute("component", ""), "fromCommand");
    EXPECT_EQ(result.children[0].getAttribute("component", "none"), "");

    // The device's run sends no progress without a component.
    XmlObject deviceResult(device->runDiagnosis(command));
    EXPECT_EQ(deviceResult.getAttribute("currentState", ""), "passed");
    EXPECT_TRUE(events().empty());
    // The pointer is global, so it is put back before the fixture's TearDown runs.
    theComponent = component;
}

// The caption's format may come translated from a dictionary file; one that asks for other
// arguments than the one text is not used.
TEST_F(DiagnosisRun, TheCaptionUsesATranslatedFormatOnlyWhenItTakesOneText) {
    struct Case {
        const char* translated;
        const char* expected;
    };
    const Case cases[] = {
        {"Diagnose von %s", "Diagnose von Disk"},
        {"%-s: 100%% Diagnose", "Disk: 100% Diagnose"},
        // No width or precision beyond the English text's: a reply of any size otherwise.
        {"%-6s: 100%% Diagnose", "Device Diagnosis for Disk"},
        {"Diagnose von %900000000s", "Device Diagnosis for Disk"},
        {"Diagnose von %.3s", "Device Diagnosis for Disk"},
        {"Diagnose von %s %s", "Device Diagnosis for Disk"},
        {"Diagnose von %d", "Device Diagnosis for Disk"},
        {"Diagnose %n", "Device Diagnosis for Disk"},
        {"Diagnose %*s", "Device Diagnosis for Disk"},
        {"Diagnose von Disk", "Device Diagnosis for Disk"},
        {"Diagnose %", "Device Diagnosis for Disk"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.translated);
        ScopedWorkDir dir;
        dir.write("durizer.de.xml", std::string("<dictionary><entry><key>Device Diagnosis for "
                                                "%s</key><value>") +
                                        c.translated + "</value></entry></dictionary>");
        // The reset drops the dictionary of the previous case; the language has to be chosen
        // before the dictionary is loaded, since the file name carries it.
        resetTranslatorForTesting();
        startTranslator("de");
        loadDictionary("durizer");
        XmlObject reply = runDiagnosisCommand();
        // Resetting before the check keeps the German text from leaking into later cases and
        // tests.
        resetTranslatorForTesting();
        EXPECT_EQ(reply.getAttribute("caption", ""), c.expected);
    }
}

TEST_F(DiagnosisRun, ACopyKeepsTheFindingsFlag) {
    // The original lives on the stack and is not added to the device, so the device's list does
    // not hold a pointer to a local object.
    ScriptedDiagnosis original("copied", device, [](ScriptedDiagnosis&, XmlObject&) {});
    original.caption = "Caption";
    original.description = "Description";
    original.failed = true;
    ScriptedDiagnosis copy(original);
    EXPECT_EQ(copy.name, "copied");
    EXPECT_EQ(copy.device, device);
    EXPECT_EQ(copy.caption, "Caption");
    EXPECT_EQ(copy.description, "Description");
    EXPECT_TRUE(copy.failed);
}

}  // namespace
