#include "platform/management_objects.h"

#include "platform/windows/windows_api.h"

// After windows.h: COM and the management interfaces.
#include <wbemidl.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <optional>

#include "platform/platform_log.h"
#include "platform/windows/wbem_object.h"
#include "platform/windows/wide_text.h"

namespace {

// Holds one reference to a COM object and releases it when it goes.
template <typename Interface>
class ComReference {
  public:
    ComReference() = default;
    ComReference(const ComReference&) = delete;
    ComReference& operator=(const ComReference&) = delete;
    ~ComReference() { reset(); }

    Interface* get() const { return object; }
    Interface* operator->() const { return object; }
    Interface** put() {
        reset();
        return &object;
    }
    void reset() {
        if (object != nullptr) {
            object->Release();
            object = nullptr;
        }
    }

  private:
    Interface* object = nullptr;
};

// A BSTR owned for one call.
class OwnedBstr {
  public:
    explicit OwnedBstr(const wchar_t* text) : text(SysAllocString(text)) {}
    OwnedBstr(const OwnedBstr&) = delete;
    OwnedBstr& operator=(const OwnedBstr&) = delete;
    ~OwnedBstr() { SysFreeString(text); }
    BSTR get() const { return text; }

  private:
    BSTR text;
};

// A debug line about a failed step and its status.
void logFailure(const std::string& what, HRESULT status) {
    char code[16];
    std::snprintf(code, sizeof(code), "0x%08lx", static_cast<unsigned long>(status));
    platformLog(("WMI: " + what + " (" + code + ")\n").c_str());
}

// Texts of this component are far shorter; longer ones are not converted.
constexpr size_t kWideLimit = 1024;

// The text in wide characters by the C library's conversion of the current locale.
std::optional<std::wstring> wideText(const std::string& text) {
    wchar_t buffer[kWideLimit + 1] = {};
    const size_t converted = mbstowcs(buffer, text.c_str(), kWideLimit);
    if (converted == static_cast<size_t>(-1) || converted == kWideLimit) {
        return std::nullopt;
    }
    return std::wstring(buffer, converted);
}

// COM in the multithreaded apartment for this thread, ended when the object goes.
class ComApartment {
  public:
    ComApartment()
        : status(CoInitializeEx(nullptr, COINIT_MULTITHREADED | COINIT_SPEED_OVER_MEMORY)) {}
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    ~ComApartment() {
        if (SUCCEEDED(status)) {
            CoUninitialize();
        }
    }
    const HRESULT status;
};

// COM for this thread, process security, the locator and the namespace. The members go in
// reverse order, on the same thread, also when a step throws.
class WbemConnection : public ManagementConnection {
  public:
    explicit WbemConnection(const std::string& namespaceText) {
        if (FAILED(apartment.status)) {
            logFailure("COM cannot be initialised on this thread", apartment.status);
            return;
        }
        HRESULT status =
            CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_PKT_PRIVACY,
                                 RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_SECURE_REFS, nullptr);
        if (FAILED(status) && status != RPC_E_TOO_LATE) {
            logFailure("COM security refused", status);
            return;
        }
        status = CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWbemLocator, reinterpret_cast<void**>(locator.put()));
        if (FAILED(status)) {
            logFailure("no locator", status);
            return;
        }
        const std::optional<std::wstring> space = wideText(namespaceText);
        if (!space) {
            return;
        }
        OwnedBstr name(space->c_str());
        status = locator->ConnectServer(name.get(), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                        services.put());
        if (FAILED(status)) {
            logFailure("cannot connect to " + namespaceText, status);
            services.reset();
        }
    }

    bool connected() const { return services.get() != nullptr; }

    uint32_t query(const std::string& wqlText, std::vector<ManagementObject>& objects) override {
        const std::optional<std::wstring> wql = wideText(wqlText);
        if (!wql) {
            return kManagementFailed;
        }
        OwnedBstr language(L"WQL");
        OwnedBstr text(wql->c_str());
        ComReference<IEnumWbemClassObject> enumerator;
        const HRESULT status =
            services->ExecQuery(language.get(), text.get(), 0, nullptr, enumerator.put());
        if (FAILED(status)) {
            return static_cast<uint32_t>(status);
        }
        for (;;) {
            ComReference<IWbemClassObject> current;
            ULONG delivered = 0;
            // The query was synchronous: every result is ready, so no waiting.
            if (FAILED(enumerator->Next(0, 1, current.put(), &delivered)) || delivered == 0 ||
                current.get() == nullptr) {
                break;
            }
            objects.push_back(managementObjectFrom(*current.get()));
        }
        return 0;
    }

  private:
    ComApartment apartment;
    ComReference<IWbemLocator> locator;
    ComReference<IWbemServices> services;
};

}  // namespace

std::optional<ManagementValue> managementValueFrom(const VARIANT& value) {
    switch (value.vt) {
        case VT_BSTR:
            return utf8FromUtf16(value.bstrVal, SysStringLen(value.bstrVal));
        // Numeric properties of the classes read here are 32-bit or smaller integers.
        case VT_I1:
        case VT_UI1:
            return static_cast<uint32_t>(value.bVal);
        case VT_I2:
        case VT_UI2:
        case VT_BOOL:
            return static_cast<uint32_t>(value.uiVal);
        case VT_I4:
        case VT_UI4:
        case VT_INT:
        case VT_UINT:
            return static_cast<uint32_t>(value.ulVal);
        default:
            return std::nullopt;
    }
}

namespace {

// One property as the enumeration hands it over, freed when it goes.
struct EnumeratedProperty {
    BSTR name = nullptr;
    VARIANT value;
    EnumeratedProperty() { VariantInit(&value); }
    EnumeratedProperty(const EnumeratedProperty&) = delete;
    EnumeratedProperty& operator=(const EnumeratedProperty&) = delete;
    ~EnumeratedProperty() {
        SysFreeString(name);
        VariantClear(&value);
    }
};

// Ends the object's property enumeration when it goes.
class Enumeration {
  public:
    explicit Enumeration(IWbemClassObject& object) : object(object) {}
    Enumeration(const Enumeration&) = delete;
    Enumeration& operator=(const Enumeration&) = delete;
    ~Enumeration() { object.EndEnumeration(); }

  private:
    IWbemClassObject& object;
};

}  // namespace

ManagementObject managementObjectFrom(IWbemClassObject& object) {
    ManagementObject converted;
    if (FAILED(object.BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY))) {
        return converted;
    }
    Enumeration enumeration(object);
    for (;;) {
        EnumeratedProperty property;
        if (object.Next(0, &property.name, &property.value, nullptr, nullptr) != WBEM_S_NO_ERROR) {
            break;
        }
        std::optional<ManagementValue> read = managementValueFrom(property.value);
        if (read) {
            converted.properties.emplace_back(
                utf8FromUtf16(property.name, SysStringLen(property.name)), std::move(*read));
        }
    }
    return converted;
}

std::unique_ptr<ManagementConnection> connectManagement(const std::string& namespaceText) {
    auto connection = std::make_unique<WbemConnection>(namespaceText);
    if (!connection->connected()) {
        return nullptr;
    }
    return connection;
}
