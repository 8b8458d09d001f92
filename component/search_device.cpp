/*
 * A device reduced to its name, whose streaming and describing do nothing.
 */
#include "component/search_device.h"

#include <new>
#include <typeinfo>

SearchDevice::SearchDevice() : Device("", false) {}

SearchDevice::SearchDevice(const std::string& name) : Device(name, false) {}

void SearchDevice::stream(ptstream& /*s*/, bool /*writing*/, uint32_t /*version*/) {}

Persistent* SearchDevice::assign(const Persistent& other) {
    // The object itself or another dynamic type changes nothing. Otherwise the object is rebuilt
    // at the same address from a copy made before its destruction.
    if (&other != this && typeid(other) == typeid(*this)) {
        const SearchDevice copy(static_cast<const SearchDevice&>(other));
        this->~SearchDevice();
        new (this) SearchDevice(copy);
    }
    return this;
}

std::string SearchDevice::streamableName() const {
    return "SearchDevice";
}

Persistent* SearchDevice::clone() const {
    return new SearchDevice(*this);
}

void SearchDevice::describe(XmlObject& /*deviceElement*/, bool /*catalogOnly*/) {}
