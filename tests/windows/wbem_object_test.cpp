// Result objects of the management service turned into the records discovery reads, through
// a class object of our own; and Wine's real service, which has no pointing devices.
#include "platform/windows/windows_api.h"

#include <gtest/gtest.h>

#include <wbemidl.h>

#include <string>
#include <utility>
#include <vector>

#include "mouse/mouse_device.h"
#include "mouse/pointing_device_discovery.h"
#include "mouse/wmi_class.h"
#include "platform/windows/wbem_object.h"

namespace {

// A result object with fixed properties, enumerated as the service does. Every call it does
// not need answers E_NOTIMPL. The variants are the fake's own and are cleared with it.
class FakeClassObject : public IWbemClassObject {
  public:
    // VariantClear releases the BSTR that addText put into a variant; destroying the vector alone
    // would leave it allocated. The fake has to stay in one place and not be copied, since a copy
    // would hold the same string pointers and release them a second time.
    ~FakeClassObject() {
        for (auto& [name, value] : properties) {
            VariantClear(&value);
        }
    }
    // Copies the VARIANT structure bit for bit, so a BSTR inside it belongs to the fake from here
    // on and the caller must not clear its own copy. The order of the add calls is the order in
    // which Next hands the properties out, and duplicate names are not merged.
    void add(const wchar_t* name, VARIANT value) { properties.emplace_back(name, value); }
    // The literal is copied into a BSTR because VariantClear and VariantCopy both work on strings
    // from the automation allocator.
    void addText(const wchar_t* name, const wchar_t* text) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_BSTR;
        value.bstrVal = SysAllocString(text);
        add(name, value);
    }
    // VT_I4 is signed, so a test can pass -1 to stand for a 32-bit property with all bits set.
    void addI4(const wchar_t* name, LONG number) {
        VARIANT value;
        VariantInit(&value);
        value.vt = VT_I4;
        value.lVal = number;
        add(name, value);
    }
    // For VT_NULL and VT_EMPTY the type tag is the whole value, so nothing else is filled in.
    void addOfType(const wchar_t* name, VARTYPE type) {
        VARIANT value;
        VariantInit(&value);
        value.vt = type;
        add(name, value);
    }

    // Refuses every interface, IUnknown included. COM asks for a null pointer in the output on
    // failure, so that a caller never releases a stale one.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    // The fake lives on the test's stack, so the reference counts are constant: a Release by the
    // code under test must not delete it.
    ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Starts again at the first property. The flag counts as seen only if it is passed alone,
    // because the comparison is for equality and not for a bit.
    HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG flags) override {
        nonSystemOnly = flags == WBEM_FLAG_NONSYSTEM_ONLY;
        position = 0;
        return WBEM_S_NO_ERROR;
    }
    // Hands out one property per call. The name and the value are fresh copies that the caller has
    // to free, so the fake's own variants stay valid for its destructor. The CIM type and the
    // flavor are left unwritten, so a converter tested here can depend only on the variant's own
    // type.
    HRESULT STDMETHODCALLTYPE Next(LONG, BSTR* name, VARIANT* value, CIMTYPE*, LONG*) override {
        // Tested before the index is used, so an object without properties ends the enumeration at
        // the first call. WBEM_S_NO_MORE_DATA is a success code, which means a caller's loop
        // cannot stop on FAILED alone.
        if (position == properties.size()) {
            return WBEM_S_NO_MORE_DATA;
        }
        const auto& [propertyName, propertyValue] = properties[position++];
        *name = SysAllocString(propertyName.c_str());
        // A failed copy becomes the result of Next, although the name has already been allocated
        // by then. The cast only satisfies a non-const parameter; the source is just read.
        return VariantCopy(value, const_cast<VARIANT*>(&propertyValue));
    }
    HRESULT STDMETHODCALLTYPE EndEnumeration() override {
        ended = true;
        return WBEM_S_NO_ERROR;
    }

    HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Get(LPCWSTR, LONG, VARIANT*, CIMTYPE*, LONG*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR, LONG, VARIANT*, SAFEARRAY**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**,
                                        IWbemClassObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*,
                                        IWbemClassObject*) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**,
                                         IWbemClassObject**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return E_NOTIMPL; }

    // Both flags record what the converter did, so that the test can require system properties to
    // be excluded and the enumeration to be closed.
    bool nonSystemOnly = false;
    bool ended = false;

  private:
    std::vector<std::pair<std::wstring, VARIANT>> properties;
    // Index of the property that the next call to Next returns; it equals the size once all have
    // been handed out.
    size_t position = 0;
};

// Answers the query with the objects it was given.
class FixedConnection : public ManagementConnection {
  public:
    explicit FixedConnection(std::vector<ManagementObject> objects) : objects(std::move(objects)) {}
    // The query text is ignored and 0 stands for success. The stored objects are copied out, so
    // asking again gives the same answer.
    uint32_t query(const std::string&, std::vector<ManagementObject>& results) override {
        results = objects;
        return 0;
    }

  private:
    std::vector<ManagementObject> objects;
};

// What discovery makes of one converted object: the device element of the id reply.
std::string deviceElementOf(const ManagementObject& object) {
    std::vector<ManagementObject> objects{object};
    // The reader takes ownership of the connection, while the connection keeps its own copy of the
    // objects.
    WmiClass connection(std::make_unique<FixedConnection>(objects));
    EXPECT_EQ(connection.query("select * from Win32_PointingDevice"), 0u);
    // next() has to move onto the first object before any property can be read; 1 means that there
    // is one, 0 that the results are used up.
    EXPECT_EQ(connection.next(), 1u);
    MouseDevice device;
    device.name = "mouse0";
    fillMouseDevice(device, readPointingDeviceProperties(connection));
    return device.catalogXml(false);
}

// A USB mouse as Windows describes it: texts beyond U+007F, numbers as VT_I4, a null
// manufacturer, no sample rate, a resolution that arrives as a text and a property of a kind
// that is read as no value.
TEST(WbemObject, ConvertsTextsNumbersAndLeavesOutTheRest) {
    FakeClassObject object;
    // Covers three UTF-8 lengths: U+00E0 becomes two bytes, U+20AC three, and U+1F5B1 four. On
    // Windows the last is a surrogate pair in wchar_t, and both halves must be joined into one
    // sequence rather than converted one by one.
    object.addText(L"Caption", L"Souris \u00e0 molette \u20ac\U0001F5B1");
    object.addText(L"Name", L"USB Human Interface Device");
    object.addOfType(L"Manufacturer", VT_NULL);
    object.addOfType(L"Status", VT_EMPTY);
    object.addI4(L"DeviceInterface", 162);
    object.addI4(L"PointingType", 3);
    object.addText(L"Resolution", L"400");
    object.addOfType(L"PowerManagementCapabilities", VT_ARRAY | VT_I4);
    object.addI4(L"NumberOfButtons", -1);

    const ManagementObject converted = managementObjectFrom(object);
    EXPECT_TRUE(object.nonSystemOnly);
    EXPECT_TRUE(object.ended);
    // Six of the nine properties remain, in the order they were added. The null, the empty and the
    // array value are dropped altogether instead of being stored as blanks, and -1 comes back as
    // 0xffffffff because the 32 bits are reinterpreted as unsigned.
    const std::vector<std::pair<std::string, ManagementValue>> expected = {
        {"Caption", std::string("Souris \xc3\xa0 molette \xe2\x82\xac\xf0\x9f\x96\xb1")},
        {"Name", std::string("USB Human Interface Device")},
        {"DeviceInterface", uint32_t{162}},
        {"PointingType", uint32_t{3}},
        {"Resolution", std::string("400")},
        {"NumberOfButtons", uint32_t{0xffffffff}},
    };
    EXPECT_EQ(converted.properties, expected);

    WmiClass connection(std::make_unique<FixedConnection>(std::vector{converted}));
    ASSERT_EQ(connection.query("select * from Win32_PointingDevice"), 0u);
    ASSERT_EQ(connection.next(), 1u);
    // Values that no property has, so the checks at the end show that a failed read leaves the
    // caller's variable alone. Null, empty, missing and wrongly typed properties all give the same
    // failure code.
    std::string text = "kept";
    uint32_t number = 77;
    EXPECT_EQ(connection.getText("Manufacturer", text), kManagementFailed);    // null
    EXPECT_EQ(connection.getText("Status", text), kManagementFailed);          // empty
    EXPECT_EQ(connection.getText("InfSection", text), kManagementFailed);      // missing
    EXPECT_EQ(connection.getNumber("Resolution", number), kManagementFailed);  // a text
    EXPECT_EQ(connection.getNumber("PowerManagementCapabilities", number), kManagementFailed);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(number, 77u);
}

TEST(WbemObject, DeviceElementsOfConvertedObjects) {
    // Interface 162 gives the description "USB Mouse" and the HID mouse type. The accented caption
    // must reach the XML as UTF-8, and the absent sample rate must leave no property element
    // behind.
    FakeClassObject usb;
    usb.addText(L"Caption", L"Souris \u00e0 molette");
    usb.addText(L"Name", L"USB Human Interface Device");
    usb.addOfType(L"Manufacturer", VT_NULL);
    usb.addI4(L"DeviceInterface", 162);
    usb.addText(L"Resolution", L"400");  // a text where a number belongs: no resolution
    EXPECT_EQ(deviceElementOf(managementObjectFrom(usb)),
              "<device name=\"mouse0\" class=\"mouseDevice\" caption=\"Souris \xc3\xa0 molette\" "
              "description=\"USB Mouse\" category=\"Input Devices|Mouse\" diagnosable=\"0\">\n"
              "  <property name=\"Mousetype\" caption=\"Type\" value=\"HID-compliant mouse\"/>\n"
              "  <property name=\"device\" caption=\"device driver\" value=\"mouse\"/>\n"
              "</device>\n");

    // Interface 4 gives "PS/2 Mouse" and also an IRQ property of 12, which no input property
    // supplies. Here the resolution is a number, so unlike the USB case it is written.
    FakeClassObject ps2;
    ps2.addText(L"Caption", L"PS/2 Compatible Mouse");
    ps2.addText(L"Name", L"PS/2 Compatible Mouse");
    ps2.addI4(L"DeviceInterface", 4);
    ps2.addI4(L"SampleRate", 100);
    ps2.addI4(L"Resolution", 400);
    EXPECT_EQ(deviceElementOf(managementObjectFrom(ps2)),
              "<device name=\"mouse0\" class=\"mouseDevice\" caption=\"PS/2 Compatible Mouse\" "
              "description=\"PS/2 Mouse\" category=\"Input Devices|Mouse\" diagnosable=\"0\">\n"
              "  <property name=\"irq\" caption=\"IRQ Number\" value=\"12\"/>\n"
              "  <property name=\"Mousetype\" caption=\"Type\" value=\"PS/2 Compatible Mouse\"/>\n"
              "  <property name=\"device\" caption=\"device driver\" value=\"mouse\"/>\n"
              "  <property name=\"SampleRate\" caption=\"Sample Rate\" value=\"100\"/>\n"
              "  <property name=\"Resolution\" caption=\"Resolution\" value=\"400\"/>\n"
              "</device>\n");
}

// Wine's service connects and answers the class of pointing devices with no object; a second
// connection on the same thread works as well (process security is already set then).
TEST(WbemUnderWine, PointingDeviceQueryHasNoObjects) {
    // The connection of the first round is destroyed before the second is made, so the second
    // round connects anew instead of sharing the first.
    for (int round = 0; round < 2; ++round) {
        WmiClass connection("\\\\.\\root\\cimv2");
        EXPECT_EQ(connection.query("select * from Win32_PointingDevice"), 0u) << round;
        EXPECT_EQ(connection.next(), 0u) << round;
    }
}

// A thread already in a single-threaded apartment gets no connection, so no device.
TEST(WbemUnderWine, SingleThreadedApartmentGetsNoConnection) {
    // A thread's apartment kind stays fixed until it is uninitialised, so this has to come before
    // the connection is made. If it failed, the rest would test nothing, hence the ASSERT.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    {
        // The inner block destroys the connection while COM is still initialised on this thread.
        // The query then reports 1, not the 0 of a query that succeeds without objects.
        WmiClass connection("\\\\.\\root\\cimv2");
        EXPECT_EQ(connection.query("select * from Win32_PointingDevice"), 1u);
    }
    CoUninitialize();
}

}  // namespace
