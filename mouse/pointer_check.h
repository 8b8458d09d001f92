#pragma once

#include <string>

#include "model/test.h"
#include "mouse/usb_mouse_scan.h"
#include "platform/system_version.h"

class Device;
class PointerStageRun;
class XmlObject;
struct FaultCheckPlan;
struct PointingDeviceProperties;

// The "Mouse Pointer Test": both buttons pressed twice in their panes of a full-screen window,
// optionally after making sure no USB mouse is plugged in, and then, when the command asks,
// the fault checks of the buttons and the wheel.
class PointerTest : public Test {
  public:
    // Not persisted: the last USB check.
    SystemVersion systemVersion;
    UsbScanner usbScanner;

    PointerTest();  // for the class registry: no name, no device
    explicit PointerTest(Device* device);
    PointerTest(const PointerTest& other);
    PointerTest& operator=(const PointerTest&) = delete;
    ~PointerTest() override;

    uint32_t streamVersion() const override;
    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    bool locksDevice() const override;
    std::string describe() override;
    void attached() override;
    void beforeRun(XmlObject& command) override;
    void afterRun(XmlObject& command) override;
    bool run(XmlObject& command) override;

    // Appends the checkUSBMouse parameter element (and the fault checks' parameters when the
    // configuration lists them).
    virtual void addParameterElements(XmlObject& testElement);

  private:
    // Throws MdaError "USB Mouse Detected" when the command asks and one stays plugged in.
    void checkUsbMouse(const XmlObject& command);
    void reportFaultChecks(const FaultCheckPlan& plan, const PointerStageRun& stages,
                           bool windowRan);
    PointingDeviceProperties systemIdentity(const FaultCheckPlan& plan) const;

    std::string usbCheckLine;  // the USB check's outcome in the try, when it ran
};
