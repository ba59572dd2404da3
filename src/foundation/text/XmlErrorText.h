#pragma once
// Why an XML document could not be read, for log lines that name the file:
// "line 3: XML_ERROR_PARSING_ATTRIBUTE", or the error's name alone where the
// parser knows no line (an empty file, a file that cannot be opened).
#include "foundation/text/String.h"

// `Document` is the XML library's document after a failed load or parse; a
// template, so that this low area does not depend on that library.
template <typename Document>
String XmlErrorText(const Document& document) {
    const int line = document.ErrorLineNum();
    return (line > 0 ? "line " + String(line) + ": " : String()) + String(document.ErrorName());
}
