#pragma once

#include <string>

class XmlObject;

// Captions of the errors this library raises itself.
namespace ErrorCaption {
inline constexpr const char* kDeviceNotFound = "Device not found";
inline constexpr const char* kTestNotFound = "Test not found";
inline constexpr const char* kInternalError = "Varnel Diagnostics internal error";
inline constexpr const char* kInvalidCommand = "Invalid Command";
inline constexpr const char* kCallbackNotRegistered = "Event callback not registered!";
inline constexpr const char* kUninitialized = "Uninitialized Test Component";
inline constexpr const char* kMissingErrorDescription = "Missing Error Description";
}  // namespace ErrorCaption

// Device class and test name of the error-map entries for errors without a device or test.
inline constexpr const char* kFrontEndName = "frontEnd";

// A failure that is reported, not fatal: rendered as a "warning" element.
class MdaWarning {
  public:
    std::string caption;  // English; translated when rendered
    std::string detail;   // free text, often a name or a value

    MdaWarning(std::string caption, std::string detail);
    MdaWarning(const MdaWarning& other) = default;
    MdaWarning& operator=(const MdaWarning& other) = default;

    virtual XmlObject toXml() const;
    virtual ~MdaWarning();
};

// The failure that travels through the component by exception (thrown by value, caught by
// reference) and ends as an "error" element in a reply.
class MdaError : public MdaWarning {
  public:
    std::string errorCode = "000000";
    std::string repairAction;
    std::string seed;

    MdaError(std::string caption, std::string detail, std::string seed = "");
    MdaError(const MdaError& other) = default;
    MdaError& operator=(const MdaError& other) = default;

    XmlObject toXml() const override;
    ~MdaError() override;
    virtual std::string tagName() const;

    std::string toXmlText() const;
    // Fills errorCode and repairAction from the loaded error maps (defined with the maps).
    void applyErrorMap(const std::string& deviceClass, const std::string& testName);
    void applyFrontEndErrorMap() { applyErrorMap(kFrontEndName, kFrontEndName); }
};

// An error of the host's request itself (a bad parameter); renders like MdaError.
class FrontendError : public MdaError {
  public:
    FrontendError(std::string caption, std::string detail);
    FrontendError(const FrontendError& other) = default;
    FrontendError& operator=(const FrontendError& other) = default;
    ~FrontendError() override;
};
