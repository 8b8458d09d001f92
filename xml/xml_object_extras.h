#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "xml/xml_arena.h"
#include "xml/xml_attribute_list.h"

// What few elements have, kept with their children so that every element stays small: the
// arena of a document the element owns, a declaration, instructions, and a depth of its own
// (one that is not one below its parent's).
struct XmlObjectExtras {
    XmlArena arena;
    XmlAttributeList declaration;
    std::vector<std::string> instructions;
    int32_t depth = 0;
    bool depthSet = false;
};
