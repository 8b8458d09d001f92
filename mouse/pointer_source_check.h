#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mouse/pointer_stage.h"
#include "platform/pointer_input.h"
#include "platform/pointer_sources.h"

// Which device sent each report: the device under test, whose reports count, or another one,
// whose reports are counted per device and otherwise ignored.
class PointerSourceCheck {
  public:
    explicit PointerSourceCheck(std::unique_ptr<PointerDeviceMatch> match);

    void named(int source, const PointerSourceName& name);
    // Whether the report comes from the device under test.
    bool counts(const PointerInputEvent& event);

    bool deviceSentInput() const;
    // "Input from another device: NAME is ignored" for the latest other device; empty while
    // none has sent anything.
    std::string notice() const;
    // The check's figures, its output lines (its own, then one per other device, as one text)
    // and the failure of a try in which the device under test sent nothing.
    FaultCheck check(bool ran) const;

  private:
    struct Source {
        int number = 0;
        std::string name;
        bool deviceUnderTest = false;
        int reports = 0;
        int presses = 0;
        int motionReports = 0;
    };

    Source& sourceOf(int number);
    std::string deviceName() const;
    std::string otherNames() const;
    std::vector<std::string> outputLines(bool ran) const;
    std::string noInputDetail() const;

    std::unique_ptr<PointerDeviceMatch> match;
    std::vector<Source> sources;  // in the order they were named or first sent something
    int latestOther = -1;         // index of the other device that sent the latest report
};
