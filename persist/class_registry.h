#pragma once

#include <string>

#include "persist/persistent.h"

// Makes a new default object of one registered class; the caller owns it.
using Builder = Persistent* (*)();

// Adds the pair unless the name is registered already (the first registration wins).
void registerClass(const std::string& name, Builder builder);

// The builder registered under exactly this name (case matters), or null.
Builder findBuilder(const std::string& name);

// The usual builder: a default-constructed T.
template <class T>
Persistent* buildPersistent() {
    return new T;
}
