#pragma once
// XML documents written whole or not at all: the folders of the path are
// made, the document goes to a temporary file beside the old one in its
// indented form, and only a complete file replaces the old one.
#include "foundation/text/String.h"

namespace tinyxml2 {
class XMLDocument;
}  // namespace tinyxml2

// True when path now holds the document; otherwise the old file stays and
// the failure is logged.
bool SaveXmlReplacing(tinyxml2::XMLDocument& document, const String& path);

// SaveXmlReplacing, but only when path does not already hold exactly the
// document's text: a document saved again unchanged keeps its file (and its
// time stamp) as it was. True when path now holds the document.
bool SaveXmlIfChanged(const tinyxml2::XMLDocument& document, const String& path);

// Writes the document, indented, to path. tinyxml2's own SaveFile answers
// success whatever fwrite and fclose answer, so a full disc would pass a
// cut document off as whole: the text is made in memory and written by
// WriteFileText. True only for a whole file.
bool WriteXmlDocument(const tinyxml2::XMLDocument& document, const String& path);
