/*
 * Checks the set's search for the first free numbered name against a plain search that tries one
 * number after another. One test uses names chosen to mislead a sorted or numeric lookup; the
 * other changes two sets at random and compares the answers after each step, so that bookkeeping
 * which drifts from the content is caught at the step that caused it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../model/model_fixtures.h"
#include "component/search_device.h"
#include "model/device_set.h"

namespace {

// The naming rule as it reads: try stem0, stem1, ... until the set has no such name.
std::string firstFreeByTrying(const DeviceSet& devices, const std::string& stem) {
    for (unsigned number = 0;; ++number) {
        const SearchDevice key(stem + std::to_string(number));
        if (devices.find(&key) == devices.end()) {
            return key.name;
        }
    }
}

class OwnedDevices {
  public:
    // The set does not delete what it holds, so the devices still in it are freed here.
    ~OwnedDevices() {
        for (Device* device : set) {
            delete device;
        }
    }
    DeviceSet set;
};

// These include an empty stem, whose names are bare numbers, and "12", for which the name "120"
// counts as number 0.
const char* const kStems[] = {"mouse", "pad", "", "12", "usb2mouse"};

TEST(DeviceSetTest, FirstFreeNameAgreesWithTryingEveryNumber) {
    // Names that sort between mouseN and mouseN+1, or look numbered without being so.
    OwnedDevices devices;
    // 4294967296 is one more than a 32-bit unsigned number can hold. Leading zeros and a trailing
    // letter must not occupy a number either.
    for (const char* name : {"mouse0", "mouse00", "mouse01", "mouse0a", "mouse1", "mouse3", "mouse",
                             "pad7", "120", "0", "mouse4294967296", "usb2mouse0"}) {
        devices.set.insert(new FixtureDevice(name));
    }
    for (const char* stem : kStems) {
        EXPECT_EQ(devices.set.firstFreeName(stem), firstFreeByTrying(devices.set, stem)) << stem;
    }
    // Numbers 0, 1 and 3 are taken, so 2 is the gap.
    EXPECT_EQ(devices.set.firstFreeName("mouse"), "mouse2");
}

TEST(DeviceSetTest, IndexFollowsInsertEraseSwapAndRelease) {
    // A fixed seed makes a failing step number reproducible.
    std::mt19937 random(16);
    OwnedDevices devices;
    OwnedDevices other;
    for (int step = 0; step < 3000; ++step) {
        const std::string stem = kStems[random() % std::size(kStems)];
        // Just 40 numbers per stem, so inserts and erases often meet names already there.
        const std::string name = stem + std::to_string(random() % 40);
        const SearchDevice key(name);
        switch (random() % 8) {
            case 0:
            case 1:
            case 2:
                if (devices.set.find(&key) == devices.set.end()) {
                    devices.set.insert(new FixtureDevice(name));
                }
                break;
            case 3:
            case 4:
                if (auto found = devices.set.find(&key); found != devices.set.end()) {
                    Device* device = *found;
                    // Erased before the delete, so the set does not hold a pointer to a destroyed
                    // device.
                    devices.set.erase(found);
                    delete device;
                }
                break;
            case 5:
                devices.set.swap(other.set);
                break;
            case 6:
                // The content comes straight back, so the answers must be the same as before.
                devices.set.adopt(devices.set.release());
                break;
            default:
                devices.set.insert(new FixtureDevice(devices.set.firstFreeName(stem)));
                break;
        }
        for (const char* probe : kStems) {
            ASSERT_EQ(devices.set.firstFreeName(probe), firstFreeByTrying(devices.set, probe))
                << "step " << step << " stem '" << probe << "'";
        }
    }
}

}  // namespace
