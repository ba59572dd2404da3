#pragma once
// DCMTK conditions as the server's log lines show them.
#include "foundation/text/String.h"

class OFCondition;

// Module and code as four lower-case hexadecimal digits each, a colon between
// them, a blank and the condition's text: "0006:0317 Peer aborted Association".
String DicomConditionDump(const OFCondition& condition);
