#include "platform/windows/usb_device_io.h"

#include "platform/windows/windows_api.h"
// The host controller interface class is defined here, once for the library.
#include <initguid.h>
#include <setupapi.h>
#include <usbiodef.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/platform_log.h"
#include "platform/windows/system_message.h"

namespace {

// The four Setup API functions, taken from setupapi.dll at run time.
class SetupApi {
  public:
    SetupApi() : library(LoadLibraryA("setupapi.dll")) {
        if (library == nullptr) {
            return;
        }
        // An export that is not found leaves its pointer null, as does a library that did not
        // load; complete() tells both, and no pointer may be called before it answers true.
        find(getClassDevs, "SetupDiGetClassDevsA");
        find(enumInterfaces, "SetupDiEnumDeviceInterfaces");
        find(interfaceDetail, "SetupDiGetDeviceInterfaceDetailA");
        find(destroyList, "SetupDiDestroyDeviceInfoList");
    }
    // The function pointers are dead from here on, so the object has to outlive every call made
    // through them.
    ~SetupApi() {
        if (library != nullptr) {
            FreeLibrary(library);
        }
    }
    // A copy would free the same library a second time.
    SetupApi(const SetupApi&) = delete;
    SetupApi& operator=(const SetupApi&) = delete;

    bool complete() const {
        return getClassDevs != nullptr && enumInterfaces != nullptr && interfaceDetail != nullptr &&
               destroyList != nullptr;
    }

    // decltype takes only the type from the header, so parameters and calling convention match the
    // declarations without a direct call to the functions.
    decltype(&SetupDiGetClassDevsA) getClassDevs = nullptr;
    decltype(&SetupDiEnumDeviceInterfaces) enumInterfaces = nullptr;
    decltype(&SetupDiGetDeviceInterfaceDetailA) interfaceDetail = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyList = nullptr;

  private:
    HMODULE library;

    template <typename Function>
    void find(Function& function, const char* name) {
        // Through the generic function type, which any function pointer converts from.
        function =
            reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    }
};

// The device path of the host controller interface with this index; empty when there is none.
std::string hostControllerPath(int index) {
    SetupApi api;
    if (!api.complete()) {
        return {};
    }
    // The GUID names an interface class, which DIGCF_DEVICEINTERFACE tells the call; DIGCF_PRESENT
    // leaves out devices that are not plugged in now.
    HDEVINFO list = api.getClassDevs(&GUID_DEVINTERFACE_USB_HOST_CONTROLLER, nullptr, nullptr,
                                     DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list == INVALID_HANDLE_VALUE) {
        return {};
    }
    std::string path;
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    // The Setup API checks cbSize to know the structure's layout and refuses the call when it is
    // not set.
    interfaceData.cbSize = sizeof(interfaceData);
    // Fails for an index past the last controller; the path then stays empty and the caller gets
    // kUsbNoHandle.
    if (api.enumInterfaces(list, nullptr, &GUID_DEVINTERFACE_USB_HOST_CONTROLLER,
                           static_cast<DWORD>(index), &interfaceData)) {
        DWORD required = 0;
        // This call has no buffer and is expected to fail; only the size it leaves in `required`
        // counts, and that stays 0 if nothing was reported.
        api.interfaceDetail(list, &interfaceData, nullptr, 0, &required, nullptr);
        if (required > sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A)) {
            std::vector<char> buffer(required);
            auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer.data());
            // The size of the fixed structure, not of the buffer: the API takes it as a layout
            // mark.
            detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
            if (api.interfaceDetail(list, &interfaceData, detail, required, nullptr, nullptr)) {
                // The path ends inside the buffer even if the system left it unterminated.
                const char* start = detail->DevicePath;
                // With 60 bytes required and DevicePath at offset 4, at most 56 characters are
                // looked at.
                path.assign(start, strnlen(start, buffer.data() + required - start));
            }
        }
    }
    api.destroyList(list);
    return path;
}

// A failed call of the walk, with the system's reason, for the debug log.
void logFailure(const std::string& what, DWORD error) {
    platformLog(("USB tree: " + what + ": " + systemMessage(error) + "\n").c_str());
}

class SystemUsbDeviceIo : public UsbDeviceIo {
  public:
    ~SystemUsbDeviceIo() override {
        for (HANDLE handle : handles) {
            if (handle != INVALID_HANDLE_VALUE) {
                CloseHandle(handle);
            }
        }
    }

    int openHostController(int index) override {
        const std::string path = hostControllerPath(index);
        if (path.empty()) {
            return kUsbNoHandle;
        }
        return open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    "no host controller at ");
    }

    int openHub(const std::string& path) override {
        return open(path, GENERIC_WRITE, FILE_SHARE_WRITE, "no hub at ");
    }

    bool control(int handle, uint32_t code, const void* in, uint32_t inSize, void* out,
                 uint32_t outSize, uint32_t& returned) override {
        HANDLE device = find(handle);
        if (device == INVALID_HANDLE_VALUE) {
            return false;
        }
        DWORD written = 0;
        const BOOL done = DeviceIoControl(device, code, const_cast<void*>(in), inSize, out, outSize,
                                          &written, nullptr);
        if (!done) {
            const DWORD error = GetLastError();
            char request[16];
            std::snprintf(request, sizeof request, "0x%06lx", static_cast<unsigned long>(code));
            logFailure(std::string("request ") + request + " refused", error);
        }
        returned = written;
        return done != 0;
    }

    void close(int handle) override {
        HANDLE device = find(handle);
        if (device != INVALID_HANDLE_VALUE) {
            CloseHandle(device);
            // The slot is marked and not erased, since erasing would shift the numbers of the
            // handles behind it. A second close finds the mark and does nothing.
            handles[static_cast<size_t>(handle)] = INVALID_HANDLE_VALUE;
        }
    }

  private:
    std::vector<HANDLE> handles;  // by our handle number; closed ones are INVALID_HANDLE_VALUE

    // The device under a number of ours; kUsbNoHandle, and the reason in the log, when it
    // cannot be opened.
    int open(const std::string& path, DWORD access, DWORD share, const char* what) {
        const HANDLE handle =
            CreateFileA(path.c_str(), access, share, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            logFailure(what + path, error);
            return kUsbNoHandle;
        }
        for (size_t slot = 0; slot < handles.size(); ++slot) {
            if (handles[slot] == INVALID_HANDLE_VALUE) {
                handles[slot] = handle;
                return static_cast<int>(slot);
            }
        }
        handles.push_back(handle);
        return static_cast<int>(handles.size() - 1);
    }

    HANDLE find(int handle) const {
        // The sign is tested before the cast, which would turn -1 into a huge index.
        if (handle < 0 || static_cast<size_t>(handle) >= handles.size()) {
            return INVALID_HANDLE_VALUE;
        }
        return handles[static_cast<size_t>(handle)];
    }
};

}  // namespace

std::unique_ptr<UsbDeviceIo> openSystemUsbDeviceIo() {
    return std::make_unique<SystemUsbDeviceIo>();
}
