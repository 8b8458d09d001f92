// Paths are UTF-8 throughout; on Windows every one must reach the system through the wide
// calls, or names beyond ASCII come out in the narrow code page ("stäte" as "stÃ¤te").
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "environment/failure_log_file.h"
#include "environment/run_environment.h"
#include "frame/class_registrations.h"
#include "mouse/mouse_test_component.h"
#include "mouse/recorded_wmi_answer.h"
#include "persist/state_file.h"
#include "platform/file_read.h"
#include "platform/file_replace.h"
#include "platform/utf8_path.h"
#include "platform/windows/wide_text.h"
#include "support/temporary_directory.h"
#include "xml/xml_object.h"

namespace {

// The names in the current directory as the system spells them, in UTF-8, sorted.
std::vector<std::string> namesHere() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        names.push_back(utf8Text(entry.path().filename()));
    }
    // A directory iterator promises no order, and the tests compare against fixed lists.
    std::sort(names.begin(), names.end());
    return names;
}

// Asks the system for the UTF-16 name directly, so a file created under a wrongly converted name
// is not found, even if the library could read it back by the same wrong conversion.
bool existsByWideName(const std::string& utf8Name) {
    return GetFileAttributesW(utf16FromUtf8(utf8Name).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Each of the library's file operations, given a name in UTF-8; true when it worked.
struct FileOperation {
    const char* what;
    // Gets a name relative to the current directory, which is a fresh one for each operation.
    std::function<bool(const std::string& name)> run;
    // Must not be empty: the test looks up the first entry by its wide name as well.
    std::vector<std::string> leaves;  // what the directory holds afterwards, sorted
};

// Every operation gets the same name, whose a umlaut is the two UTF-8 bytes c3 a4. Spelled as
// escapes, they do not depend on the encoding the compiler assumes for the source.
TEST(UnicodePaths, EveryFileOperationKeepsTheName) {
    const std::vector<FileOperation> operations = {
        {"state file saved and restored",
         [](const std::string& name) {
             registerLibraryClasses();
             const MouseTestComponent component;
             return writeStateFile(name, component) &&
                    readStateFile(name, "MouseTestComponent").status == StateFileStatus::loaded;
         },
         {"st\xc3\xa4te.state"}},
        {"damaged state file moved aside",
         [](const std::string& name) {
             std::string reason;
             // The text is no valid state, so the read has to move the file aside. The expected
             // listing holds the .damaged name alone, which also shows that the original name is
             // gone.
             return replaceFileContent(name, "no state", reason) &&
                    readStateFile(name, "MouseTestComponent").movedTo == name + ".damaged";
         },
         {"st\xc3\xa4te.state.damaged"}},
        {"XML file saved and loaded",
         [](const std::string& name) {
             // The element name carries an umlaut as well, so the round trip covers the content
             // along with the path.
             XmlObject saved("<w\xc3\xb6rter/>");
             XmlObject loaded;
             return saved.saveFile(name, false) && loaded.loadFile(name, false, false, -1) &&
                    loaded.name == "w\xc3\xb6rter";
         },
         {"st\xc3\xa4te.state"}},
        {"recorded WMI answer read",
         [](const std::string& name) {
             std::string reason;
             return replaceFileContent(name, "<wmiAnswer query=\"q\"/>", reason) &&
                    recordedWmiAnswer(name) != nullptr;
         },
         {"st\xc3\xa4te.state"}},
        {"whole file read",
         [](const std::string& name) {
             std::string reason;
             return replaceFileContent(name, "bytes", reason) &&
                    readRegularFile(name).content == "bytes";
         },
         {"st\xc3\xa4te.state"}},
    };
    for (const FileOperation& operation : operations) {
        SCOPED_TRACE(operation.what);
        // The listing is compared as a whole, so a file left over from the previous operation
        // would fail the next one.
        const ScopedWorkDir dir;
        EXPECT_TRUE(operation.run("st\xc3\xa4te.state"));
        EXPECT_EQ(namesHere(), operation.leaves);
        EXPECT_TRUE(existsByWideName(operation.leaves.front()));
    }
}

TEST(UnicodePaths, FailureFileKeepsTheComponentName) {
    const ScopedWorkDir dir;
    dir.write("diagconfig.xml", "<diagconfig><factory/></diagconfig>");
    SetEnvironmentVariableW(L"KESTRIX_CD", L"1");
    // The variable has to be set before this reset, so that the environment is read again with it
    // in place.
    resetRunEnvironmentForTesting();
    writeFailureLogFile("k\xc3\xa4mpfer.so");
    // A null value removes the variable. The reset after it keeps this test's setting from
    // reaching later tests in the same process.
    SetEnvironmentVariableW(L"KESTRIX_CD", nullptr);
    resetRunEnvironmentForTesting();
    EXPECT_TRUE(existsByWideName("k\xc3\xa4mpfer.so.failure.version"));
    // The full listing also rules out a second file under a mangled name; diagconfig.xml is the
    // one the test wrote itself.
    EXPECT_EQ(namesHere(),
              (std::vector<std::string>{"diagconfig.xml", "k\xc3\xa4mpfer.so.failure.version"}));
}

}  // namespace
