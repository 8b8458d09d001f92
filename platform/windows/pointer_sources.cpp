// The device under test among the raw-input devices: the raw-input device name and the
// management service's PNPDeviceID name the same device instance.
#include "platform/pointer_sources.h"

#include <utility>

#include "platform/windows/raw_input_device_name.h"

namespace {

class InstanceMatch : public PointerDeviceMatch {
  public:
    explicit InstanceMatch(std::string pnpDeviceId) : instance(std::move(pnpDeviceId)) {}

    std::string expectedName() const override { return instance; }

    bool isDevice(const PointerSourceName& source) const override {
        return sameInstanceId(instance, instanceIdOfRawInputName(source.name));
    }

  private:
    std::string instance;
};

}  // namespace

std::unique_ptr<PointerDeviceMatch> pointerDeviceMatch(const std::string& pnpDeviceId) {
    return std::make_unique<InstanceMatch>(pnpDeviceId);
}
