#pragma once
// Attribute values as the tree keeps them: DCMTK's whole-value text of an
// element (all values joined by backslashes, normalised as DCMTK normalises
// them), the empty text for an absent element.
#include <string_view>

#include "foundation/text/String.h"
#include "import/dicom/DicomTag.h"

class DcmItem;

// Not const: reading a value DCMTK left on disk loads it into the item.
String DicomTagString(DcmItem& item, DicomTag tag);

// Whether a UID value holds digits and dots only, the padding a writer may
// leave at its end (blanks, NULs) aside. Anything else (a slash, a NUL
// inside, a letter) makes it no UID, and such a text must never name an
// object. The empty value passes: callers decide whether a UID may be
// absent.
bool HasOnlyUidCharacters(std::string_view value);

// The same for the whole value of element `tag` in `item` (NULs inside
// included); true when the element is absent. Not const, as DicomTagString.
bool UidElementHasOnlyUidCharacters(DcmItem& item, DicomTag tag);

// One number of an attribute value: its text read as a 32-bit float when it
// holds a number (one value that "%lf" reads; "nan" and "inf" count), else 0.
float DicomNumber(const String& text);

// DicomNumber for geometry (positions, directions, spacings, frame offsets):
// "nan", "inf" and values beyond a float read as absent, 0, since one such
// value would poison every comparison a series load makes.
float GeometryNumber(const String& text);
