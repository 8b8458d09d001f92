#pragma once

#include "xml/xml_object.h"

// Whether a reply reports a failure: it is or holds an "error" element, or it carries a
// currentState other than "passed" (a failed, canceled, blocked or unfinished run, or a
// diagnosis that failed or could not be made).
bool replyReportsFailure(const XmlObject& reply);

// The first "error" element of the reply (the reply itself when it is one), or null.
const XmlObject* firstError(const XmlObject& reply);
