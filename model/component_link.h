#pragma once

#include <string>

// The host's event function: takes an event's XML text, returns a reply text (allocated from
// the shared C heap, released by the library) or null.
using EventCallback = char* (*)(const char*);

// What devices, tests, prompts and diagnoses need of the component that holds them: the way
// to the host and the component's naming of new devices.
class ComponentLink {
  public:
    // Hands an event to the host and returns its reply (empty for none). Throws MdaError
    // "Event callback not registered!" without a callback.
    virtual std::string sendEvent(const std::string& eventText) = 0;
    virtual void sendDiagEvent(const std::string& caption, const std::string& description) = 0;
    // The component name that the host's configuration gave.
    virtual std::string configuredName() const = 0;
    // The host's event function as it is set now (null before the host sets one).
    virtual EventCallback hostCallback() const = 0;
    // The name a new device of this stem gets: the first free "stemN", or the stem itself
    // while the calling thread builds the catalog.
    virtual std::string deviceNameFor(const std::string& stem) const = 0;

  protected:
    ~ComponentLink() = default;
};

// The library's one component; null while it is not initialised.
ComponentLink* linkedComponent();
