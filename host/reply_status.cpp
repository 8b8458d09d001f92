/*
 * Decides from a parsed reply whether it failed; a reply with neither an error nor a currentState
 * counts as no failure.
 */
#include "host/reply_status.h"

// The search goes depth first, so an error nested in the first child comes before a second child
// that is one itself.
const XmlObject* firstError(const XmlObject& reply) {
    if (reply.hasTag("error")) {
        return &reply;
    }
    for (const XmlObject& child : reply.childElements()) {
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
