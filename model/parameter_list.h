#pragma once

#include <string>
#include <vector>

#include "persist/persistent.h"

class Parameter;
class XmlObject;

// The parameters a test declares. Holds references only: never owns or destroys them.
class ParameterList : public Persistent {
  public:
    std::vector<Parameter*> parameters;

    ParameterList();
    ParameterList(const ParameterList& other) = default;
    ParameterList& operator=(const ParameterList& other) = default;
    ~ParameterList() override;

    void stream(ptstream& s, bool writing, uint32_t version) override;
    Persistent* assign(const Persistent& other) override;
    std::string streamableName() const override;
    Persistent* clone() const override;

    void add(Parameter* parameter);
    // Gives every parameter the command attribute of its name (empty when absent).
    void setFromCommand(const XmlObject& command);
    // A nameless element holding each parameter's element, so that written inside another
    // element it contributes only its children.
    XmlObject toXml() const;
};
