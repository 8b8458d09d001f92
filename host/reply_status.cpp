#include "host/reply_status.h"

#include "runtime/text_compare.h"

const XmlObject* firstError(const XmlObject& reply) {
    if (compareNoCase(reply.name, "error") == 0) {
        return &reply;
    }
    for (const XmlObject& child : reply.children) {
        if (const XmlObject* found = firstError(child)) {
            return found;
        }
    }
    return nullptr;
}

bool replyReportsFailure(const XmlObject& reply) {
    if (firstError(reply) != nullptr) {
        return true;
    }
    const XmlAttribute* state = reply.findAttribute("currentState");
    return state != nullptr && state->value != "passed";
}
