#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/parameter_list.h"
#include "persist/persistent.h"
#include "xml/xml_object.h"

class ConcurrentPrompt;
class Device;
class MdaError;
class Parameter;
class Prompt;

// One check that can be run on a device. A concrete test supplies run() (one try).
class Test : public Persistent {
  public:
    std::string name;
    Device* device = nullptr;  // not owned
    int32_t loop = 0;
    int32_t recordNum = 0;
    std::atomic<bool> cancelRequested{false};  // cancelTest may set it from another thread
    int32_t retries = 0;
    int32_t currentTry = 0;
    std::string caption;
    std::string description;
    std::string currentState;
    int32_t percentComplete = 0;
    std::ostringstream output;  // not persisted
    // Elements a try reports after its output, in a nameless element; kept and reset with
    // the output. Not persisted.
    XmlObject outputElements;
    XmlObject lastError;  // not persisted
    std::string operationCaption;
    int32_t ranOnCpu = 0;
    bool interactive = false;
    bool requiresMedia = false;
    bool requiresEquipment = false;
    bool requiresWindow = false;
    bool quick = false;
    bool complete = false;
    bool localOnly = false;
    bool singleThread = false;
    bool fieldtest = false;
    bool destructive = false;
    bool runMeNow = false;
    bool romTest = false;  // takes no retries
    int32_t disableUITime = 0;
    std::string unavailableReason;
    std::unique_ptr<Prompt> prompt;                                    // not persisted
    std::vector<std::unique_ptr<ConcurrentPrompt>> concurrentPrompts;  // not persisted
    ParameterList parameters;                                          // not persisted
    bool superLedTest = false;                                         // not persisted
    uint32_t startTick = 0;                                            // not persisted
    std::atomic<int32_t> runsInProgress{0};  // not persisted; performRun calls not yet ended

    Test();
    Test(std::string name, Device* device);
    // Copies the persisted fields, lastError, superLedTest, startTick and the parameter
    // references; a fresh output, a new prompt, no concurrent prompts; the same device.
    Test(const Test& other);
    Test& operator=(const Test&) = delete;
    ~Test() override;

    // The persisted fields in declared order. assign, streamableName and clone stay abstract.
    void stream(ptstream& s, bool writing, uint32_t version) override;

    bool isRunning() const;
    virtual bool locksDevice() const;
    virtual bool isBlocked() const;
    // The "test" element, serialized.
    virtual std::string describe();
    virtual void attached();
    virtual void beforeRun(XmlObject& command);
    virtual void afterRun(XmlObject& command);
    // One try; true means passed.
    virtual bool run(XmlObject& command) = 0;

    void addParameter(Parameter* parameter);

    // The run and its states (defined with the test run). The run and the state changes that
    // end it give the result element; its text is made where it is sent.
    XmlObject performRun(XmlObject& command);
    XmlObject runTries(XmlObject& command);
    void setPercentComplete(uint32_t done, uint32_t total);
    void setOperationCaption(const std::string& text);
    XmlObject updateXml(const std::string& elementName) const;
    XmlObject resultXml();
    void resetOutput();
    void recordError(const MdaError& error);
    XmlObject markBlocked();
    void markRunning();
    XmlObject markPassed();
    XmlObject markCanceled();
    XmlObject markFailed();
    XmlObject internalError(const std::string& what);
    bool runOnce(XmlObject& command);

    // Questions to the user (defined with the prompts).
    std::string promptUser(const std::string& message, const std::vector<std::string>& options,
                           const std::string& type, const std::string& width,
                           const std::string& height);
    int32_t promptChoice(const std::string& message, const std::vector<std::string>& options,
                         const std::string& type, const std::string& width,
                         const std::string& height);
    int32_t promptButtons(const std::string& message, const std::string& button1,
                          const std::string& button2 = "", const std::string& button3 = "",
                          const std::string& button4 = "");
    ConcurrentPrompt* startConcurrentPrompt(const std::string& message,
                                            const std::vector<std::string>& options,
                                            const std::string& type, const std::string& width,
                                            const std::string& height);
    ConcurrentPrompt* askLedDevice();
    std::string ledDeviceKind(const ConcurrentPrompt& concurrentPrompt) const;
    // Replaces the prompt; the old one is destroyed.
    void setPrompt(std::unique_ptr<Prompt> newPrompt);

  protected:
    // The Test part of assign: takes over the state of `fresh`, a copy just made of the
    // source, by swaps and plain copies only, so that nothing can fail halfway. The old
    // output, prompt and concurrent prompts go to `fresh`; runsInProgress stays, it counts
    // the runs of this object.
    void takeOver(Test& fresh) noexcept;
};
