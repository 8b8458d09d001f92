/*
 * Checks how a device gets its name, describes itself as XML, keeps its tests and diagnoses and is
 * copied, and how an interface entry is cloned and assigned. The fixture makes a fresh component
 * current for each test and collects its events in the list behind recordedEvents(). Naming
 * depends on the names in component.devices, and describing a device sends an event through the
 * component's callback, so the tests set up the component before they act on the device. Tests and
 * diagnoses are handed over as raw pointers, which the device then replaces or clones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "model/device.h"
#include "model/interface.h"
#include "model/test.h"
#include "model_fixtures.h"
#include "runtime/debug_log.h"
#include "text/mda_error.h"
#include "xml/xml_object.h"

namespace {

// The component is declared before the scope, so it is built first and destroyed last, and the
// scope does not outlive the component it points to.
class DeviceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The list outlives the single fixture, so events left by an earlier test would spoil the
        // size checks.
        recordedEvents().clear();
        component.eventCallback = recordEvent;
        component.componentName = "durizer.so";
    }

    FixtureComponent component;
    ScopedComponent scope{&component};
};

// A test that tells when it is destroyed.
class CountedTest : public FixtureTest {
  public:
    // The counter is borrowed and must outlive the test object, because the destructor writes
    // through the pointer.
    CountedTest(const std::string& testName, int* destroyed)
        : FixtureTest(testName, nullptr), destroyed_(destroyed) {}
    ~CountedTest() override { ++*destroyed_; }

  private:
    int* destroyed_;
};

// With numbering on, trailing digits are cut from the given name and the lowest free number is
// added. With mouse0, mouse1 and mouse3 taken, "mouse" fills the gap as mouse2. With mouse0 taken,
// "mouse7" loses its 7 and becomes mouse1. Names with another stem do not count, so pad0 leaves
// mouse0 free. Digits inside a name stay, as in usb2mouse0, and a name made only of digits is kept
// whole, so "12" becomes "120".
TEST_F(DeviceTest, NumberedNamesTakeTheFirstFreeNumber) {
    struct Case {
        std::vector<const char*> existing;
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "mouse", "mouse0"},
        {{"mouse0"}, "mouse", "mouse1"},
        {{"mouse0"}, "mouse7", "mouse1"},
        {{"mouse0", "mouse1", "mouse3"}, "mouse", "mouse2"},
        {{}, "mouse0", "mouse0"},
        {{"pad0"}, "mouse12", "mouse0"},
        {{}, "12", "120"},
        {{"120"}, "12", "121"},
        {{}, "", "0"},
        {{}, "usb2mouse", "usb2mouse0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        // A name left over from the previous case would count as taken and shift the expected
        // number.
        component.deleteDevices();
        for (const char* name : c.existing) {
            // Built without the numbering flag, these devices keep their names as given; otherwise
            // mouse3 would itself be renumbered and the gap at 2 would close.
            component.devices.insert(new FixtureDevice(name));
        }
        // Debug output is on just while the device is built, so the captured text holds what the
        // constructor logs.
        setDebugEnabled(true);
        ::testing::internal::CaptureStderr();
        FixtureDevice device(c.given, true);
        const std::string log = ::testing::internal::GetCapturedStderr();
        setDebugEnabled(false);

        EXPECT_EQ(device.name, c.expected);
        const std::string line =
            std::string("Device name changed from ") + c.given + " to " + c.expected + "\n";
        // For "mouse0" with nothing taken, the digit is cut and 0 is added again. The result
        // equals the input, so no change is logged.
        if (std::string(c.given) == c.expected) {
            EXPECT_EQ(log.find("Device name changed"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find(line), std::string::npos) << log;
            // The first and the last match are at the same position, which means the change is
            // logged exactly once.
            EXPECT_EQ(log.find("Device name changed"), log.rfind("Device name changed"));
        }
    }
}

TEST_F(DeviceTest, SuccessiveDevicesCountUp) {
    std::vector<std::string> names;
    for (int i = 0; i < 3; ++i) {
        auto* device = new FixtureDevice("mouse", true);
        names.push_back(device->name);
        // The device has to be in the set before the next one is built: the second then finds
        // mouse0 taken, and the third finds mouse0 and mouse1.
        component.devices.insert(device);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"mouse0", "mouse1", "mouse2"}));
}

TEST_F(DeviceTest, NoNumberWhileTheCatalogIsBuiltOrWithoutComponent) {
    // While the catalog is built the trailing digits still go, but no number is added, so
    // "mouse12" becomes "mouse". "12" stays as it is, since cutting its digits would leave an
    // empty name.
    component.buildingCatalog = true;
    EXPECT_EQ(FixtureDevice("mouse12", true).name, "mouse");
    EXPECT_EQ(FixtureDevice("12", true).name, "12");
    component.buildingCatalog = false;
    {
        // For the length of this block there is no current component, hence no set of names to
        // number against; the result is the same as while building the catalog.
        ScopedComponent none(nullptr);
        EXPECT_EQ(FixtureDevice("mouse12", true).name, "mouse");
    }
    // Without the flag the name is not touched, digits included.
    EXPECT_EQ(FixtureDevice("mouse12", false).name, "mouse12");
}

TEST_F(DeviceTest, InitialValues) {
    FixtureDevice device("pad", false);
    EXPECT_FALSE(device.busy);
    EXPECT_EQ(device.caption, "Device");
    EXPECT_EQ(device.description, "Device");
    // classText() gives "device" until a class has been set, so the class attribute in the XML has
    // a value even for a device without one.
    EXPECT_EQ(device.classText(), "device");
    device.deviceClass = "pointingDevice";
    EXPECT_EQ(device.classText(), "pointingDevice");
}

TEST_F(DeviceTest, DeviceElementListsAttributesChildrenAndDiagnosable) {
    FixtureDevice device("pad0");
    device.caption = "Mouse";
    device.description = "PS/2 Mouse";
    // Property entries reuse the Interface class: the third text is written as the value attribute
    // instead of a description, and the role does not appear.
    device.addPropertyEntry(new Interface("irq", "IRQ", "12", 0));
    device.addInterface("usb1", "USB Port", "Root hub", Interface::childRole);
    device.addInterface("ps2", "PS/2", "Port", Interface::parentRole);
    device.addInterface("hid", "HID", "Sibling", Interface::siblingRole);
    // Role 5 has no text form, so the element is still written but without a role attribute.
    device.addInterface("odd", "Odd", "Role five", 5);

    // The child from the describe hook comes first, then the properties, then the interfaces in
    // the order they were added. With no diagnoses attached, diagnosable is "0".
    EXPECT_EQ(device.catalogXml(false),
              "<device name=\"pad0\" class=\"device\" caption=\"Mouse\" description=\"PS/2 Mouse\" "
              "diagnosable=\"0\">\n"
              "  <described catalogOnly=\"0\"/>\n"
              "  <property name=\"irq\" caption=\"IRQ\" value=\"12\"/>\n"
              "  <interface name=\"usb1\" caption=\"USB Port\" description=\"Root hub\" "
              "role=\"child\"/>\n"
              "  <interface name=\"ps2\" caption=\"PS/2\" description=\"Port\" role=\"parent\"/>\n"
              "  <interface name=\"hid\" caption=\"HID\" description=\"Sibling\" "
              "role=\"sibling\"/>\n"
              "  <interface name=\"odd\" caption=\"Odd\" description=\"Role five\"/>\n"
              "</device>\n");
    EXPECT_EQ(device.beginCount, 1);
    EXPECT_EQ(device.endCount, 1);
    // Describing a live device also announces it with one event, whose description joins caption
    // and description.
    ASSERT_EQ(recordedEvents().size(), 1u);
    EXPECT_EQ(recordedEvents()[0].getAttribute("caption", ""), "Device Discovered");
    EXPECT_EQ(recordedEvents()[0].getAttribute("description", ""), "Mouse - PS/2 Mouse");
}

// With true, catalogXml() writes a template: the begin and end hooks are not called, while the
// describe hook still runs and is told so, which shows as catalogOnly "1".
TEST_F(DeviceTest, CatalogTemplateSkipsTheAccessHooks) {
    FixtureDevice device("mouse");
    device.deviceClass = "mouseDevice";
    const XmlObject element(device.catalogXml(true));
    EXPECT_EQ(element.getAttribute("class", ""), "mouseDevice");
    ASSERT_EQ(element.children.size(), 1u);
    EXPECT_EQ(element.children[0].getAttribute("catalogOnly", ""), "1");
    EXPECT_EQ(device.beginCount, 0);
    EXPECT_EQ(device.endCount, 0);
}

// The description is added after " - " unless the caption already contains it, so "Optical Mouse"
// with "Mouse" stays as it is. An empty caption is replaced by the device name: "" with "USB"
// gives "pad0 - USB", and with both empty just "pad0".
TEST_F(DeviceTest, NotificationTextAddsTheDescriptionOnlyWhenNew) {
    struct Case {
        const char* caption;
        const char* description;
        const char* text;
    };
    const Case cases[] = {
        {"Mouse", "Mouse", "Mouse"},
        {"Mouse", "PS/2 Mouse", "Mouse - PS/2 Mouse"},
        {"Optical Mouse", "Mouse", "Optical Mouse"},
        {"Mouse", "", "Mouse"},
        {"", "USB", "pad0 - USB"},
        {"", "", "pad0"},
    };
    for (const Case& c : cases) {
        recordedEvents().clear();
        FixtureDevice device("pad0");
        device.caption = c.caption;
        device.description = c.description;
        device.catalogXml(false);
        ASSERT_EQ(recordedEvents().size(), 1u);
        EXPECT_EQ(recordedEvents()[0].getAttribute("description", ""), c.text);
    }
}

// An error thrown by the describe hook is caught and turned into an error child, and the remaining
// steps are skipped: no interface element, no diagnosable attribute, no event and no end hook. The
// begin hook has already run by then, so the two counts differ.
TEST_F(DeviceTest, ErrorWhileDescribingBecomesAChildAndStopsTheRest) {
    FixtureDevice device("pad0");
    device.failDescribe = true;
    device.addInterface("usb1", "USB Port", "Root hub", Interface::childRole);
    const XmlObject element(device.catalogXml(false));
    EXPECT_EQ(element.getAttribute("diagnosable", "none"), "none");
    ASSERT_EQ(element.children.size(), 1u);
    EXPECT_EQ(element.children[0].name, "error");
    EXPECT_EQ(element.children[0].getAttribute("caption", ""), "Describe failed");
    EXPECT_EQ(element.children[0].value, "probe");
    EXPECT_TRUE(recordedEvents().empty());
    EXPECT_EQ(device.beginCount, 1);
    EXPECT_EQ(device.endCount, 0);
}

TEST_F(DeviceTest, FailedNotificationLeavesTheErrorAndNoDiagnosable) {
    // Without a callback the notification fails. It comes after the describe hook, so the
    // described element is kept, and before diagnosable and the end hook, so neither of those
    // happens.
    component.eventCallback = nullptr;
    FixtureDevice device("pad0");
    const XmlObject element(device.catalogXml(false));
    EXPECT_EQ(element.getAttribute("diagnosable", "none"), "none");
    ASSERT_EQ(element.children.size(), 2u);
    EXPECT_EQ(element.children[0].name, "described");
    EXPECT_EQ(element.children[1].name, "error");
    EXPECT_EQ(element.children[1].getAttribute("caption", ""), "Event callback not registered!");
    EXPECT_EQ(device.endCount, 0);
}

TEST_F(DeviceTest, AddingATestOfTheSameNameReplacesTheFirstOne) {
    // Declared before the device, so the counter is still alive if a test is destroyed along with
    // the device.
    int destroyed = 0;
    FixtureDevice device("pad0");
    auto* first = new CountedTest("t1", &destroyed);
    auto* second = new CountedTest("t2", &destroyed);
    auto* replacement = new CountedTest("t1", &destroyed);
    device.addTest(first);
    device.addTest(second);
    device.addTest(nullptr);
    device.addTest(second);  // already attached: not again
    // The leading :: is needed because this body belongs to a class derived from testing::Test,
    // where plain Test would name the base class of the framework.
    EXPECT_EQ(device.tests, (std::vector<::Test*>{first, second}));

    device.addTest(replacement);
    // The replaced test is deleted by the device, so the pointer in first must not be used from
    // here on. The new one goes to the end of the list and does not take over the old place.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(device.tests, (std::vector<::Test*>{second, replacement}));
    EXPECT_EQ(replacement->attachedCount, 1);
    // The second addTest(second) was ignored, so its attach hook ran once.
    EXPECT_EQ(second->attachedCount, 1);
    EXPECT_EQ(device.findTest("t1"), replacement);
    // The lookup compares names exactly, upper and lower case included.
    EXPECT_EQ(device.findTest("T1"), nullptr);
    EXPECT_EQ(device.findTest(""), nullptr);
}

TEST_F(DeviceTest, AddTestDescribedAppendsTheTestElement) {
    FixtureDevice device("pad0");
    XmlObject parent;
    parent.name = "device";
    auto* test = new FixtureTest("pointerTest", &device);
    // One call does both steps: the device takes the test into its list, and the test's element is
    // added below the given parent.
    device.addTestDescribed(test, parent);
    ASSERT_EQ(device.tests.size(), 1u);
    ASSERT_EQ(parent.children.size(), 1u);
    EXPECT_EQ(parent.children[0].name, "test");
    EXPECT_EQ(parent.children[0].getAttribute("name", ""), "pointerTest");
    EXPECT_EQ(parent.children[0].depth(), 1);
}

TEST_F(DeviceTest, CancelTestRaisesTheFlagOrReportsTheMissingTest) {
    FixtureDevice device("pad0");
    auto* test = new FixtureTest("pointerTest", &device);
    device.addTest(test);

    XmlObject command("<cancelTest device=\"pad0\" test=\"pointerTest\"/>");
    // The test is looked up by the command's test attribute. Cancelling just raises a flag on it
    // and does not remove it from the device.
    device.cancelTest(command);
    EXPECT_TRUE(test->cancelRequested);

    XmlObject missing("<cancelTest device=\"pad0\" test=\"other\"/>");
    // An unknown name is reported by an exception that carries the name as its detail, so a caller
    // has to be ready to catch it.
    try {
        device.cancelTest(missing);
        FAIL() << "no error";
    } catch (const MdaError& error) {
        EXPECT_EQ(error.caption, "Test not found");
        EXPECT_EQ(error.detail, "other");
        EXPECT_EQ(error.errorCode, "000000");
    }
}

TEST_F(DeviceTest, CopyHoldsClonesThatReferToTheCopy) {
    auto source = std::make_unique<FixtureDevice>("pad0");
    source->busy = true;
    source->caption = "Mouse";
    source->description = "USB Mouse";
    source->deviceClass = "mouseDevice";
    source->addInterface("usb1", "USB Port", "Root hub", Interface::childRole);
    source->addPropertyEntry(new Interface("irq", "IRQ", "12", 0));
    source->addTest(new FixtureTest("t1", source.get()));
    source->addTest(new FixtureTest("t2", source.get()));

    FixtureDevice copy(*source);
    const ::Test* sourceTest = source->tests[0];
    // The source is destroyed before the checks, so a clone that still referred to it would be
    // found out.
    source.reset();

    EXPECT_EQ(copy.name, "pad0");
    EXPECT_TRUE(copy.busy);
    EXPECT_EQ(copy.caption, "Mouse");
    EXPECT_EQ(copy.description, "USB Mouse");
    // The class and the property entries are not copied; code that needs them has to set them
    // again on the copy.
    EXPECT_EQ(copy.deviceClass, "");
    EXPECT_TRUE(copy.propertyEntries.empty());
    ASSERT_EQ(copy.interfaces.size(), 1u);
    EXPECT_EQ(copy.interfaces[0].name, "usb1");
    EXPECT_EQ(copy.interfaces[0].role, Interface::childRole);
    ASSERT_EQ(copy.tests.size(), 2u);
    EXPECT_NE(copy.tests[0], sourceTest);
    EXPECT_EQ(copy.tests[0]->name, "t1");
    EXPECT_EQ(copy.tests[1]->name, "t2");
    for (const ::Test* test : copy.tests) {
        EXPECT_EQ(test->device, &copy);
    }
    // isBlocked() reads the busy flag through the test's device pointer, so this works only
    // because the clone points to the copy, whose flag was copied as true.
    EXPECT_TRUE(copy.tests[0]->isBlocked());
}

TEST_F(DeviceTest, DiagnosesMakeADeviceDiagnosableAndFollowItsCopies) {
    auto source = std::make_unique<FixtureDevice>("pad0");
    auto* first = new FixtureDiagnosis("d1", source.get());
    source->addDiagnosis(first);
    // Adding the same object again has no effect. A different object with the name d1 replaces the
    // first and goes to the end, which leaves d2 and then d1.
    source->addDiagnosis(first);
    source->addDiagnosis(new FixtureDiagnosis("d2", source.get()));
    auto* replacement = new FixtureDiagnosis("d1", source.get());
    source->addDiagnosis(replacement);
    ASSERT_EQ(source->diagnoses.size(), 2u);
    EXPECT_EQ(source->diagnoses[1], replacement);
    EXPECT_EQ(source->findDiagnosis("d1"), replacement);
    EXPECT_EQ(source->findDiagnosis("d3"), nullptr);
    // One attached diagnosis is enough to turn diagnosable from "0" to "1".
    EXPECT_EQ(XmlObject(source->catalogXml(false)).getAttribute("diagnosable", ""), "1");

    FixtureDevice copy(*source);
    source.reset();
    ASSERT_EQ(copy.diagnoses.size(), 2u);
    for (const Diagnosis* diagnosis : copy.diagnoses) {
        EXPECT_EQ(diagnosis->device, &copy);
    }
    EXPECT_EQ(copy.diagnoses[0]->name, "d2");
}

TEST_F(DeviceTest, NotifyOutputSendsADiagEventOnlyWithAComponent) {
    FixtureDevice device("pad0");
    device.notifyOutput("Caption", "Text");
    ASSERT_EQ(recordedEvents().size(), 1u);
    EXPECT_EQ(recordedEvents()[0].toText(),
              "<diagEvent component=\"durizer.so\" caption=\"Caption\" description=\"Text\"/>\n");
    // With no current component the event is dropped without an error, so the count stays at 1.
    ScopedComponent none(nullptr);
    device.notifyOutput("Caption", "Text");
    EXPECT_EQ(recordedEvents().size(), 1u);
}

TEST(InterfaceTest, KeepsItsFieldsAndAssignsOnlyFromItsOwnClass) {
    // A role is stored as a plain number, so 7 is kept although it matches none of the named roles
    // used above.
    Interface connection("usb1", "USB Port", "Root hub", 7);
    EXPECT_EQ(connection.getName(), "usb1");
    EXPECT_EQ(connection.getCaption(), "USB Port");
    EXPECT_EQ(connection.getDescription(), "Root hub");
    EXPECT_EQ(connection.role, 7);
    EXPECT_EQ(connection.streamableName(), "Interface");

    std::unique_ptr<Persistent> clone(connection.clone());
    Interface target;
    target.assign(*clone);
    EXPECT_EQ(target.name, "usb1");
    EXPECT_EQ(target.role, 7);

    FixtureDevice other("pad0");
    // assign() leaves the target unchanged when the source is of another class. It neither throws
    // nor copies part of the fields, in both directions.
    target.assign(other);
    EXPECT_EQ(target.name, "usb1");
    other.assign(target);
    EXPECT_EQ(other.name, "pad0");
}

}  // namespace
