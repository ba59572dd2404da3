#pragma once
// XML documents read from the user's files. A document that is not there is
// the usual case for a new scan set and says nothing; one that is there but
// cannot be opened or parsed is logged with its name and the reason (the
// parser's error and line), so a damaged file is never passed over silently.
#include "foundation/text/String.h"

namespace tinyxml2 {
class XMLDocument;
}  // namespace tinyxml2

// True when the document at path was read and parsed into `document`.
// `what` names the document in the log line ("Alignment document").
bool LoadXmlFile(tinyxml2::XMLDocument& document, const String& path, const String& what);
