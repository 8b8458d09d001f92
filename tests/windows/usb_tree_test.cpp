// The Win32 USB tree: the walk over hand-made answers of the hub and host controller drivers
// (complete, short and overlong ones), the version gate, and Wine's real answer.
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <winioctl.h>
// After winioctl.h, whose CTL_CODE the request codes use.
#include <usbioctl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "mouse/usb_mouse_scan.h"
#include "platform/windows/system_message.h"
#include "platform/windows/system_version_record.h"
#include "platform/windows/usb_device_io.h"
#include "support/debug_log_capture.h"

namespace {

// The configuration block of a fixture device (its descriptors file without the device
// descriptor in front).
std::vector<uint8_t> configurationOf(const std::string& device) {
    std::ifstream file(std::string(DURIZER_FIXTURES_DIR) + "/" + device + "/descriptors",
                       std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                               std::istreambuf_iterator<char>());
    EXPECT_GT(bytes.size(), 18u) << device;
    return bytes.size() > 18 ? std::vector<uint8_t>(bytes.begin() + 18, bytes.end())
                             : std::vector<uint8_t>{};
}

std::vector<uint8_t> bootMouse() {
    return configurationOf("usb-hub-mouse/bus/usb/devices/1-1.3");
}
std::vector<uint8_t> bootKeyboard() {
    return configurationOf("usb-keyboard/bus/usb/devices/1-2");
}
std::vector<uint8_t> keyboardThenMouse() {
    return configurationOf("usb-combo/bus/usb/devices/1-1");
}
std::vector<uint8_t> hubConfiguration() {
    return configurationOf("usb-hub-mouse/bus/usb/devices/1-1");
}

struct FakePort {
    bool connected = false;
    bool hub = false;
    std::wstring hubName;
    std::vector<uint8_t> configuration;
};

struct FakeHub {
    std::vector<FakePort> ports;  // port 1 first
    bool queryable = true;
};

FakePort device(std::vector<uint8_t> configuration) {
    return FakePort{true, false, L"", std::move(configuration)};
}
FakePort hubPort(const std::wstring& name) {
    return FakePort{true, true, name, hubConfiguration()};
}

// What a fault does to the driver's answer: may change the bytes written, answers the length
// the driver claims to have written.
using Fault = std::function<uint32_t(uint8_t* out, uint32_t written, uint32_t outSize)>;

// The drivers of a hand-made tree, filling buffers as the real ones do: a buffer too small
// for a name gets the name's full length and as much of it as fits.
class FakeUsbIo : public UsbDeviceIo {
  public:
    struct Counters {
        int opened = 0;
        int closed = 0;
    };

    std::vector<std::wstring> controllers;  // root hub names by controller index
    std::map<std::string, FakeHub> hubs;    // by device path
    std::map<uint32_t, Fault> faults;       // by request code
    Counters* counters = nullptr;           // outlives the fake

    int openHostController(int index) override {
        if (index < 0 || static_cast<size_t>(index) >= controllers.size()) {
            return kUsbNoHandle;
        }
        return keep("controller:" + std::to_string(index));
    }

    int openHub(const std::string& path) override {
        return hubs.count(path) != 0 ? keep(path) : kUsbNoHandle;
    }

    bool control(int handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                 uint32_t outSize, uint32_t& returned) override {
        auto* bytes = static_cast<uint8_t*>(out);
        const std::string& target = open.at(handle);
        uint32_t written = 0;
        if (target.starts_with("controller:")) {
            if (code != IOCTL_USB_GET_ROOT_HUB_NAME) {
                return false;
            }
            const size_t index = std::stoul(target.substr(11));
            written = writeName(bytes, outSize, 4, controllers[index]);
        } else if (!answerHub(hubs.at(target), code, in, inSize, bytes, outSize, written)) {
            return false;
        }
        auto fault = faults.find(code);
        returned = fault != faults.end() ? fault->second(bytes, written, outSize) : written;
        return true;
    }

    void close(int handle) override {
        open.erase(handle);
        ++counters->closed;
    }

  private:
    std::map<int, std::string> open;
    int nextHandle = 0;

    int keep(const std::string& target) {
        open[nextHandle] = target;
        ++counters->opened;
        return nextHandle++;
    }

    // Length field at nameOffset - 4, name after it; answers the bytes written.
    static uint32_t writeName(uint8_t* out, uint32_t outSize, size_t nameOffset,
                              const std::wstring& name) {
        const uint32_t full =
            static_cast<uint32_t>(nameOffset + (name.size() + 1) * sizeof(wchar_t));
        std::memcpy(out + nameOffset - 4, &full, 4);
        const size_t room = outSize > nameOffset ? outSize - nameOffset : 0;
        std::memcpy(out + nameOffset, name.c_str(),
                    std::min(room, (name.size() + 1) * sizeof(wchar_t)));
        return std::min(full, outSize);
    }

    static bool answerHub(const FakeHub& hub, uint32_t code, const void* in, uint32_t inSize,
                          uint8_t* out, uint32_t outSize, uint32_t& written) {
        if (!hub.queryable) {
            return false;
        }
        if (code == IOCTL_USB_GET_NODE_INFORMATION) {
            std::memset(out, 0, outSize);
            out[6] = static_cast<uint8_t>(hub.ports.size());
            written = sizeof(USB_NODE_INFORMATION);
            return outSize >= written;
        }
        ULONG index = 0;
        if (in == nullptr || inSize < sizeof(index)) {
            return false;
        }
        std::memcpy(&index, in, sizeof(index));
        if (index == 0 || index > hub.ports.size()) {
            return false;
        }
        const FakePort& port = hub.ports[index - 1];
        switch (code) {
            case IOCTL_USB_GET_NODE_CONNECTION_INFORMATION: {
                out[24] = port.hub ? 1 : 0;
                const ULONG status = port.connected ? DeviceConnected : NoDeviceConnected;
                std::memcpy(out + 31, &status, sizeof(status));
                written = 35;
                return true;
            }
            case IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION: {
                USB_DESCRIPTOR_REQUEST request;
                std::memcpy(&request, in, sizeof(request));
                const size_t copied =
                    std::min<size_t>({request.SetupPacket.wLength, port.configuration.size(),
                                      outSize - sizeof(request)});
                std::memcpy(out + sizeof(request), port.configuration.data(), copied);
                written = static_cast<uint32_t>(sizeof(request) + copied);
                return port.connected;
            }
            case IOCTL_USB_GET_NODE_CONNECTION_NAME:
                written = writeName(out, outSize, 8, port.hub ? port.hubName : L"");
                return true;
            default:
                return false;
        }
    }
};

struct Walk {
    bool found = false;
    UsbScanner scan;
    FakeUsbIo::Counters counters;
};

const SystemVersion kWindows10 = [] {
    OSVERSIONINFOA record{};
    record.dwPlatformId = VER_PLATFORM_WIN32_NT;
    record.dwMajorVersion = 10;
    return systemVersionFromRecord(&record);
}();

Walk walk(FakeUsbIo io, const SystemVersion& version = kWindows10) {
    Walk result;
    io.counters = &result.counters;
    std::unique_ptr<UsbTree> tree = makeIoControlUsbTree(std::make_unique<FakeUsbIo>(io));
    result.found = usbMousePresent(*tree, version, &result.scan);
    return result;
}

// One controller whose root hub has the given ports.
FakeUsbIo rootHubWith(std::vector<FakePort> ports) {
    FakeUsbIo io;
    io.controllers = {L"ROOT0"};
    io.hubs["\\\\.\\ROOT0"] = FakeHub{std::move(ports)};
    return io;
}

TEST(UsbIoControlTree, FindsABootMouseBehindAHubWithANonAsciiName) {
    FakeUsbIo io = rootHubWith({FakePort{}, hubPort(L"HUB-\u00e4")});
    io.hubs["\\\\.\\HUB-\xc3\xa4"] = FakeHub{{FakePort{}, FakePort{}, device(bootMouse())}};
    Walk result = walk(io);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.scan.mouseCount, 1);
    EXPECT_EQ(result.scan.rootHubName, "ROOT0");
    EXPECT_EQ(result.counters.opened, result.counters.closed);
}

TEST(UsbIoControlTree, CountsBootMiceOnlyAmongInterfaces) {
    EXPECT_FALSE(walk(rootHubWith({device(bootKeyboard())})).found);
    Walk combo = walk(rootHubWith({device(keyboardThenMouse())}));
    EXPECT_TRUE(combo.found);
    EXPECT_EQ(combo.scan.mouseCount, 1);
}

// The hub on port 1 of the first root hub answers nothing: the mouse on port 2 stays unseen,
// the one on the second controller is found.
TEST(UsbIoControlTree, ABrokenHubStopsOnlyTheHubItHangsOn) {
    FakeUsbIo io = rootHubWith({hubPort(L"BROKEN"), device(bootMouse())});
    io.hubs["\\\\.\\BROKEN"] = FakeHub{{device(bootMouse())}, false};
    io.controllers.push_back(L"ROOT1");
    io.hubs["\\\\.\\ROOT1"] = FakeHub{{device(bootMouse())}};
    Walk result = walk(io);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.scan.mouseCount, 1);
    EXPECT_EQ(result.scan.controllerIndex, 1);
    EXPECT_EQ(result.counters.opened, result.counters.closed);
}

// A short answer: the driver filled everything but says it wrote at most `length` bytes.
Fault claims(uint32_t length) {
    return [length](uint8_t*, uint32_t written, uint32_t) { return std::min(length, written); };
}
Fault claimsMoreThanTheBuffer() {
    return [](uint8_t*, uint32_t, uint32_t outSize) { return outSize + 1; };
}

struct AnswerCase {
    const char* name;
    uint32_t code;
    Fault fault;
    int mouseCount;
};

// Each answer is read no further than the driver says it wrote and the buffer reaches. The
// fakes still fill the whole answer behind a short claim, so reading past it would count the
// mouse.
void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class UsbDriverAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(UsbDriverAnswer, IsReadOnlyAsFarAsItGoes) {
    const AnswerCase& c = GetParam();
    FakeUsbIo io = rootHubWith({device(bootMouse())});
    io.faults[c.code] = c.fault;
    Walk result = walk(io);
    EXPECT_EQ(result.scan.mouseCount, c.mouseCount);
    EXPECT_EQ(result.counters.opened, result.counters.closed);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, UsbDriverAnswer,
    ::testing::Values(
        AnswerCase{"complete", IOCTL_USB_GET_NODE_CONNECTION_NAME, nullptr, 1},
        AnswerCase{"port_count_missing", IOCTL_USB_GET_NODE_INFORMATION, claims(6), 0},
        AnswerCase{"node_information_overlong", IOCTL_USB_GET_NODE_INFORMATION,
                   claimsMoreThanTheBuffer(), 0},
        AnswerCase{"connection_status_cut", IOCTL_USB_GET_NODE_CONNECTION_INFORMATION, claims(34),
                   0},
        AnswerCase{"connection_overlong", IOCTL_USB_GET_NODE_CONNECTION_INFORMATION,
                   claimsMoreThanTheBuffer(), 0},
        // 12 bytes of request, then the first interface up to its protocol byte or one short.
        AnswerCase{"descriptor_through_protocol", IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION,
                   claims(12 + 17), 1},
        AnswerCase{"descriptor_before_protocol", IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION,
                   claims(12 + 16), 0},
        AnswerCase{"descriptor_without_data", IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION,
                   claims(11), 0},
        AnswerCase{"descriptor_overlong", IOCTL_USB_GET_DESCRIPTOR_FROM_NODE_CONNECTION,
                   claimsMoreThanTheBuffer(), 0},
        // Root hub names: an overlong answer, and a length no driver gives.
        AnswerCase{"root_hub_name_overlong", IOCTL_USB_GET_ROOT_HUB_NAME, claimsMoreThanTheBuffer(),
                   0},
        AnswerCase{"root_hub_name_length_absurd", IOCTL_USB_GET_ROOT_HUB_NAME,
                   [](uint8_t* out, uint32_t written, uint32_t) {
                       const ULONG absurd = 0x7fffffff;
                       std::memcpy(out, &absurd, sizeof(absurd));
                       return written;
                   },
                   0}),
    [](const auto& info) { return std::string(info.param.name); });

struct GateCase {
    const char* name;
    DWORD platform;
    DWORD major;
    bool readable;
    bool walks;
};

void PrintTo(const GateCase& c, std::ostream* out) {
    *out << c.name;
}

// The gate reads the version record: NT 5 and later walk, anything else answers "no USB
// mouse" without opening a device.
class UsbVersionGate : public ::testing::TestWithParam<GateCase> {};

TEST_P(UsbVersionGate, WalksOnNt5AndLaterOnly) {
    const GateCase& c = GetParam();
    OSVERSIONINFOA record{};
    record.dwOSVersionInfoSize = sizeof(record);
    record.dwPlatformId = c.platform;
    record.dwMajorVersion = c.major;
    const SystemVersion version = systemVersionFromRecord(c.readable ? &record : nullptr);
    EXPECT_EQ(version.usbWalkSupported, c.walks);
    Walk result = walk(rootHubWith({device(bootMouse())}), version);
    EXPECT_EQ(result.found, c.walks);
    EXPECT_EQ(result.counters.opened > 0, c.walks);
}

INSTANTIATE_TEST_SUITE_P(
    Versions, UsbVersionGate,
    ::testing::Values(GateCase{"nt4", VER_PLATFORM_WIN32_NT, 4, true, false},
                      GateCase{"nt5", VER_PLATFORM_WIN32_NT, 5, true, true},
                      GateCase{"nt6", VER_PLATFORM_WIN32_NT, 6, true, true},
                      GateCase{"nt10", VER_PLATFORM_WIN32_NT, 10, true, true},
                      GateCase{"windows98", VER_PLATFORM_WIN32_WINDOWS, 4, true, false},
                      GateCase{"unreadable", VER_PLATFORM_WIN32_NT, 10, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Under Wine (6.1 by default, 5.2 when windows_usb_walk_winxp64 has set the prefix to winxp64
// and says so in DURIZER_WINE_VERSION) the walk is made and finds no host controller.
TEST(UsbWalkUnderWine, IsMadeAndFindsNoController) {
    const char* expected = std::getenv("DURIZER_WINE_VERSION");
    const std::string expectedVersion = expected != nullptr ? expected : "6.1";
    const SystemVersion version = readSystemVersion();
    EXPECT_EQ(std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion),
              expectedVersion);
    EXPECT_TRUE(version.usbWalkSupported);

    std::string capturedDebug;
    UsbScanner scan;
    bool found = false;
    {
        const DebugLogCapture log;
        found = usbMousePresent(&scan);
        capturedDebug = log.text();
    }

    EXPECT_FALSE(found);
    EXPECT_EQ(scan.mouseCount, 0);
    EXPECT_NE(capturedDebug.find("USB tree walk: 0 host controllers found\n"), std::string::npos)
        << capturedDebug;
}

// A device that cannot be opened, and a request that the device refuses, leave the system's
// reason in the debug log; the walk sees only the failure.
TEST(UsbWalkUnderWine, RefusalsLogTheSystemsReason) {
    std::string capturedDebug;
    const DebugLogCapture log;
    std::unique_ptr<UsbDeviceIo> io = openSystemUsbDeviceIo();
    const int missing = io->openHub("\\\\.\\NoSuchHub");
    // The null device opens, and knows no USB request.
    const int notAHub = io->openHub("\\\\.\\NUL");
    uint8_t answer[76] = {};
    uint32_t returned = 0;
    const bool answered =
        notAHub != kUsbNoHandle && io->control(notAHub, IOCTL_USB_GET_NODE_INFORMATION, answer,
                                               sizeof answer, answer, sizeof answer, returned);
    capturedDebug = log.text();

    EXPECT_EQ(missing, kUsbNoHandle);
    ASSERT_NE(notAHub, kUsbNoHandle) << capturedDebug;
    EXPECT_FALSE(answered);
    EXPECT_NE(capturedDebug.find("USB tree: no hub at \\\\.\\NoSuchHub: " +
                                 systemMessage(ERROR_FILE_NOT_FOUND) + "\n"),
              std::string::npos)
        << capturedDebug;
    EXPECT_NE(capturedDebug.find("USB tree: request 0x220408 refused: "), std::string::npos)
        << capturedDebug;
}

}  // namespace
