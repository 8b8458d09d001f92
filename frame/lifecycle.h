#pragma once

#include <string>

class MdaError;

// Creating and destroying the one component (theComponent) from the configuration text given
// to Initialize and Uninitialize. Both may throw; the exports catch.
void initializeComponent(const char* configXml);
void uninitializeComponent(const char* configXml);

// The reply of ExecuteXMLCommand and SetCallback while there is no component.
std::string notInitializedReply();

// The reply to a command text that does not parse ("Invalid Command" with the parser's
// message): the "Error" event, the failure file, the error element's text. Never throws.
std::string unparsableCommandReply(const std::string& parseFailure);

// The reply to a parsed command whose execution failed with something the dispatcher does not
// turn into a reply itself: an error escaping the dispatcher, or any other failure ("Varnel
// Diagnostics internal error"). Sends the "Error" event when it can, writes the failure file
// and returns the error element's text. Never throws.
std::string commandFailureReply(const char* commandText, const MdaError* escaped,
                                const std::string& what);
