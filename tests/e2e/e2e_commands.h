#pragma once

// Command texts and reply checks shared by the end-to-end tests; used inside a HostProcess.

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace e2e {

inline constexpr const char* kComponent = "durizer.so";

inline std::string configuration(const std::string& stateFile = "") {
    XmlObject config;
    config.name = "configuration";
    if (!stateFile.empty()) {
        config.setAttribute("persistentFilename", stateFile);
    }
    config.setAttribute("component", kComponent);
    return config.toText();
}

// <runTest device=.. test="pointerTest" component=..> with extra attributes (name, value).
inline std::string runPointerTestCommand(
    const std::string& device, const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    XmlObject command;
    command.name = "runTest";
    command.setAttribute("device", device);
    command.setAttribute("test", "pointerTest");
    command.setAttribute("component", kComponent);
    for (const auto& [name, value] : extra) {
        command.setAttribute(name, value);
    }
    return command.toText();
}

inline std::vector<std::string> deviceNamesOf(const XmlObject& reply) {
    std::vector<std::string> names;
    for (const XmlObject* device : reply.childrenNamed("device")) {
        names.push_back(device->getAttribute("name", ""));
    }
    return names;
}

// The names of a reply's children, in order.
inline std::vector<std::string> childNamesOf(const XmlObject& reply) {
    std::vector<std::string> names;
    for (const XmlObject& child : reply.children) {
        names.emplace_back(child.name);
    }
    return names;
}

// One try of the pointer test on `device` (retries="0") with the extra attributes; the reply.
inline XmlObject runPointerTestOnce(const std::string& device,
                                    std::vector<std::pair<std::string, std::string>> extra) {
    extra.emplace_back("retries", "0");
    return XmlObject(loadedLibrary().send(runPointerTestCommand(device, extra)));
}

// Off-line (the diagnostics CD), so that discovered devices carry the pointer test:
// Initialize, SetCallback, then id on the fixture tree. The id reply.
inline XmlObject startOfflineSession(const std::string& sysfsTree,
                                     const std::string& config = configuration()) {
    setEnvironmentVariable("KESTRIX_CD", "1");
    setEnvironmentVariable("VORPEL", nullptr);
    LoadedLibrary& library = loadedLibrary();
    library.initialize(config.c_str());
    EXPECT_TRUE(library.isInitialized());
    library.registerCallback(&recordHostEvent);
    setEnvironmentVariable("DURIZER_SYSFS_ROOT", sysfsTree.c_str());
    XmlObject reply(library.send("<id component=\"durizer.so\"/>"));
    EXPECT_EQ(reply.name, "idResult") << reply.toText();
    return reply;
}

// The error child of a reply, or an empty element.
inline XmlObject errorOf(const XmlObject& reply) {
    const std::vector<const XmlObject*> errors = reply.childrenNamed("error");
    return errors.empty() ? XmlObject() : *errors.front();
}

}  // namespace e2e
