// A catalog command that fails (no event callback) must not leave the component building a
// catalog: a later id still numbers its devices.

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "e2e/e2e_host.h"
#include "host/system.h"
#include "xml/xml_object.h"

namespace {

// Each case forks a host process and sends one fixed sequence of commands to the library loaded
// there. A catalog is requested while no callback is in place and must be answered with an error;
// then a callback is registered and id, catalog and id again run on a fixture tree. Device names
// are the evidence: numbered after id, a bare name after catalog. The failing catalog has to come
// before the first id, or that id would prove nothing about it.
constexpr const char* kConfig = "<configuration component=\"durizer.so\"/>";
constexpr const char* kCatalog = "<catalog component=\"durizer.so\"/>";
constexpr const char* kId = "<id component=\"durizer.so\"/>";

std::vector<std::string> deviceNames(const XmlObject& reply) {
    std::vector<std::string> names;
    for (const XmlObject* device : reply.childrenNamed("device")) {
        names.push_back(device->getAttribute("name", ""));
    }
    return names;
}

// The label becomes part of the gtest name, so it must be unique and hold only letters, digits or
// underscores.
struct CallbackCase {
    const char* label;
    bool registeredThenRemoved;  // SetCallback(record) then SetCallback(null) before catalog
};

class CatalogWithoutCallback : public ::testing::TestWithParam<CallbackCase> {};

TEST_P(CatalogWithoutCallback, LaterIdStillNumbersTheDevices) {
    const CallbackCase c = GetParam();
    e2e::HostProcess host([&] {
        LoadedLibrary& library = loadedLibrary();
        library.initialize(kConfig);
        ASSERT_TRUE(library.isInitialized());
        // Both cases reach the catalog command without a callback; this one gets there by taking a
        // registered callback away.
        if (c.registeredThenRemoved) {
            library.registerCallback(&e2e::recordHostEvent);
            library.registerCallback(nullptr);
        }

        const XmlObject failed(library.send(kCatalog));
        EXPECT_EQ(failed.name, "error");
        EXPECT_EQ(failed.getAttribute("caption", ""), "Event callback not registered!");

        const XmlObject registered(library.registerCallback(&e2e::recordHostEvent));
        EXPECT_EQ(registered.getAttribute("status", ""), "Success");
        // Set inside the forked child, so the variable does not reach other tests.
        setEnvironmentVariable("DURIZER_SYSFS_ROOT", e2e::fixturePath("e2e-usb-mouse").c_str());

        const XmlObject identified(library.send(kId));
        EXPECT_EQ(identified.name, "idResult");
        EXPECT_EQ(deviceNames(identified), (std::vector<std::string>{"mouse0", "mouse1"}));

        // The catalog works now, still with its unnumbered template, and clears the flag too.
        const XmlObject catalog(library.send(kCatalog));
        EXPECT_EQ(catalog.name, "catResult");
        EXPECT_EQ(deviceNames(catalog), (std::vector<std::string>{"mouse"}));
        EXPECT_EQ(deviceNames(XmlObject(library.send(kId))),
                  (std::vector<std::string>{"mouse0", "mouse1"}));
        library.uninitialize(nullptr);
    });
    // An empty result means that the child exited with status 0.
    EXPECT_EQ(host.finish(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CatalogWithoutCallback,
                         ::testing::Values(CallbackCase{"NeverRegistered", false},
                                           CallbackCase{"Unregistered", true}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
