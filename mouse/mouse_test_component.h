#pragma once

#include <string>

#include "component/component.h"

// The mouse component: the catalog template and the machine's pointing devices.
class MouseTestComponent : public TestComponent {
  public:
    MouseTestComponent() = default;
    MouseTestComponent(const MouseTestComponent& other) = default;

    // Persistent: adds nothing to the TestComponent layout.
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    // Loads the texts "sdl", then "durizer".
    void onInitialize() override;
    std::string catalog() override;
    std::string identify() override;

    // Fills the device set from the management class of pointing devices.
    void discoverPointingDevices();
};
