#pragma once
// The counted XML lists of element statuses that presentation documents
// keep. The record itself, with its Save and Load, is declared beside
// Element (the presets read and apply it there); its XML form is written
// and read here, with the other presentation records.
#include <vector>

#include "volume/elements/ElementStatus.h"

// "Count" and one "Element" child per status, in order. False when a record
// could not be written.
[[nodiscard]] bool WriteCountedList(const std::vector<ElementStatus>& statuses, tinyxml2::XMLDocument& document,
                                    tinyxml2::XMLElement* list);
// Appends up to "Count" statuses read from the list element's children
// (none for a missing list or a missing or malformed count), stopping at
// the last child whatever the count claims.
void ReadCountedList(std::vector<ElementStatus>& statuses, const tinyxml2::XMLElement* list);
