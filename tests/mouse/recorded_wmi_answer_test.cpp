// Saved management answers: what a file makes of its objects, and when it is no answer.
#include "mouse/recorded_wmi_answer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/system.h"
#include "mouse/wmi_class.h"
#include "runtime/debug_log.h"
#include "support/temporary_directory.h"

namespace {

const char* const kQuery = "select * from Win32_PointingDevice";

class RecordedWmiAnswer : public ::testing::Test {
  protected:
    ScopedWorkDir work;

    std::string write(const std::string& text) {
        const std::string path = (std::filesystem::current_path() / "answer.xml").string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

TEST_F(RecordedWmiAnswer, TextsAndWholeNumbersOnly) {
    auto answer =
        recordedWmiAnswer(write("<wmiAnswer query=\"select * from Win32_PointingDevice\">\n"
                                "  <object>\n"
                                "    <property name=\"Caption\" text=\"Souris &amp; \xc3\xa9\"/>\n"
                                "    <property name=\"Manufacturer\" text=\"\"/>\n"
                                "    <property name=\"SampleRate\" number=\"4294967295\"/>\n"
                                "    <property name=\"Resolution\" number=\"4294967296\"/>\n"
                                "    <property name=\"PointingType\" number=\"-1\"/>\n"
                                "    <property name=\"Handedness\" number=\"2x\"/>\n"
                                "    <property name=\"Status\"/>\n"
                                "  </object>\n"
                                "  <object/>\n"
                                "</wmiAnswer>\n"));
    ASSERT_NE(answer, nullptr);
    std::vector<ManagementObject> objects;
    ASSERT_EQ(answer->query("SELECT * FROM win32_pointingdevice", objects), 0u);
    ASSERT_EQ(objects.size(), 2u);
    const std::vector<std::pair<std::string, ManagementValue>> expected = {
        {"Caption", std::string("Souris & \xc3\xa9")},
        {"Manufacturer", std::string()},
        {"SampleRate", uint32_t{4294967295u}},
    };
    EXPECT_EQ(objects[0].properties, expected);
    EXPECT_TRUE(objects[1].properties.empty());
    EXPECT_EQ(answer->query("select * from Win32_Keyboard", objects), kManagementFailed);
}

TEST_F(RecordedWmiAnswer, UnreadableOrMalformedFileIsNoConnection) {
    EXPECT_EQ(recordedWmiAnswer("no-such-answer.xml"), nullptr);
    EXPECT_EQ(recordedWmiAnswer(write("<wmiAnswer><object>")), nullptr);
    setEnvironmentVariable(kWmiAnswerVariable, write("not xml").c_str());
    {
        WmiClass connection("\\\\.\\root\\cimv2");
        EXPECT_EQ(connection.query(kQuery), 1u);
    }
    setEnvironmentVariable(kWmiAnswerVariable, nullptr);
}

TEST_F(RecordedWmiAnswer, ReplacesTheSystemAnswerForWmiClass) {
    setEnvironmentVariable(
        kWmiAnswerVariable,
        write("<wmiAnswer query=\"select * from Win32_PointingDevice\"><object>"
              "<property name=\"DeviceInterface\" number=\"162\"/></object></wmiAnswer>")
            .c_str());
    {
        WmiClass connection("\\\\.\\root\\cimv2");
        ASSERT_EQ(connection.query(kQuery), 0u);
        ASSERT_EQ(connection.next(), 1u);
        uint32_t number = 0;
        EXPECT_EQ(connection.getNumber("deviceinterface", number), 0u);
        EXPECT_EQ(number, 162u);
        EXPECT_EQ(connection.next(), 0u);
    }
    setEnvironmentVariable(kWmiAnswerVariable, nullptr);
}

std::vector<std::string> debugMessages;

void keepDebugMessage(const char* message) {
    debugMessages.emplace_back(message);
}

// The hook never acts unseen: the debug log says when it stands in for the system, and why a
// file gives no devices.
TEST_F(RecordedWmiAnswer, DebugLogSaysWhatTheHookDid) {
    struct Case {
        const char* what;
        const char* content;  // null: no file
        const char* said;
    };
    const Case cases[] = {
        {"answer", "<wmiAnswer query=\"q\"/>",
         " replaces the system's answer (DURIZER_WMI_ANSWER)"},
        {"missing file", nullptr, " cannot be read, so there are no devices: "},
        {"no XML", "not xml", " is no answer, so there are no devices: "},
    };
    const bool debugWas = isDebugEnabled();
    setDebugEnabled(true);
    const DebugOutputSink previous = replaceDebugOutputForTesting(keepDebugMessage);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = c.content != nullptr ? write(c.content) : "missing.xml";
        setEnvironmentVariable(kWmiAnswerVariable, path.c_str());
        debugMessages.clear();
        { WmiClass connection("\\\\.\\root\\cimv2"); }
        const std::string said = "WMI answer " + path + c.said;
        EXPECT_EQ(std::count_if(debugMessages.begin(), debugMessages.end(),
                                [&said](const std::string& m) { return m.rfind(said, 0) == 0; }),
                  1)
            << (debugMessages.empty() ? "nothing logged" : debugMessages.back());
    }
    setEnvironmentVariable(kWmiAnswerVariable, nullptr);
    replaceDebugOutputForTesting(previous);
    setDebugEnabled(debugWas);
}

}  // namespace
