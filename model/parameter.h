#pragma once

#include <string>

#include "persist/persistent.h"

class XmlObject;

// A setting a test accepts from the host; concrete types parse and keep their own value.
class Parameter : public Persistent {
  public:
    std::string name;
    std::string caption;
    std::string description;

    Parameter();
    Parameter(std::string name, std::string caption, std::string description);
    Parameter(const Parameter& other) = default;
    Parameter& operator=(const Parameter& other) = default;
    ~Parameter() override;

    // name, caption, description. assign, streamableName and clone stay abstract.
    void stream(ptstream& s, bool writing, uint32_t version) override;

    // The "parameter" element: name, caption, description, type, defaultValue.
    virtual XmlObject toXml() const;
    virtual void setValue(const std::string& text) = 0;
    virtual void define(const std::string& name, const std::string& caption,
                        const std::string& description);
    virtual std::string defaultText() const = 0;
    virtual std::string typeText() const = 0;

    const std::string& getName() const { return name; }
    const std::string& getCaption() const { return caption; }
    const std::string& getDescription() const { return description; }
    void setName(const std::string& text) { name = text; }
    void setCaption(const std::string& text) { caption = text; }
    void setDescription(const std::string& text) { description = text; }
};
