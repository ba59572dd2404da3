#include "import/dicom/DicomText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <cmath>

String DicomTagString(DcmItem& item, DicomTag tag) {
    OFString value;
    if (item.findAndGetOFStringArray(DcmTagKey(tag.group, tag.element), value).bad()) return String();
    return String(value.c_str());
}

float DicomNumber(const String& text) {
    if (!text.IsNumber()) return 0.0f;
    // "%lf" accepts leading blanks and a plus sign; the float reader does not.
    std::size_t start = text.find_first_not_of(" \t\r\n\f\v");
    if (start != String::npos && text[start] == '+') ++start;
    return start == String::npos ? 0.0f : text.Substring(start).ToFloat();
}

float GeometryNumber(const String& text) {
    const float value = DicomNumber(text);
    return std::isfinite(value) ? value : 0.0f;
}
