#include "import/dicom/DicomText.h"

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>

#include <cmath>
#include <string>

namespace {

// Value representations whose values are characters.
bool IsTextVR(DcmEVR vr) {
    switch (vr) {
        case EVR_AE: case EVR_AS: case EVR_CS: case EVR_DA: case EVR_DS: case EVR_DT: case EVR_IS:
        case EVR_LO: case EVR_LT: case EVR_PN: case EVR_SH: case EVR_ST: case EVR_TM: case EVR_UC:
        case EVR_UI: case EVR_UR: case EVR_UT:
            return true;
        default:
            return false;
    }
}

// An element a writer stored as UN (unknown) whose dictionary entry is text:
// its bytes are that text, without the padding at its end. DCMTK would
// give them as hexadecimal byte values.
bool ReadUnknownAsText(DcmElement& element, String& text) {
    if (element.ident() != EVR_UN) return false;
    const DcmTag known(element.getTag().getXTag());
    if (!IsTextVR(known.getEVR())) return false;
    Uint8* bytes = nullptr;
    if (element.getUint8Array(bytes).bad()) return false;
    std::string value(bytes ? reinterpret_cast<const char*>(bytes) : "", bytes ? element.getLength() : 0);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.pop_back();
    text = String(value);
    return true;
}

}  // namespace

String DicomTagString(DcmItem& item, DicomTag tag) {
    DcmElement* element = nullptr;
    if (item.findAndGetElement(DcmTagKey(tag.group, tag.element), element).bad() || !element) return String();
    String text;
    if (ReadUnknownAsText(*element, text)) return text;
    OFString value;
    if (element->getOFStringArray(value).bad()) return String();
    return String(value.c_str());
}

bool HasOnlyUidCharacters(std::string_view value) {
    while (!value.empty() && (value.back() == ' ' || value.back() == '\0')) value.remove_suffix(1);
    for (const char c : value)
        if (c != '.' && (c < '0' || c > '9')) return false;
    return true;
}

bool UidElementHasOnlyUidCharacters(DcmItem& item, DicomTag tag) {
    DcmElement* element = nullptr;
    if (item.findAndGetElement(DcmTagKey(tag.group, tag.element), element).bad() || !element) return true;
    if (element->ident() == EVR_UN) {
        Uint8* bytes = nullptr;
        if (element->getUint8Array(bytes).bad() || !bytes) return true;
        return HasOnlyUidCharacters(std::string_view(reinterpret_cast<const char*>(bytes), element->getLength()));
    }
    OFString value;
    // A value that cannot be had as text is no UID either.
    if (element->getOFStringArray(value, OFFalse).bad()) return false;
    return HasOnlyUidCharacters(std::string_view(value.c_str(), value.length()));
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
