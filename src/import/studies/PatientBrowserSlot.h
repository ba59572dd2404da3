#pragma once
// The patient browser form, held for the whole run: the document sets it
// when it makes the browser. The patient rows place their study forms from
// its top, left and height (empty: from the GUI's corner, 0 high, the
// form's own minimum); the source panels lay it out again after their rows
// change. Any thread reads it and first tests that it is set.
#include <cstdint>

#include "gui/root/ControlSlot.h"

extern ControlSlot PatientBrowserSlot;

// Whether the browser has been made.
bool HasPACSPatientForm();

// Where a patient row puts the `number`-th form it opens (study or
// collection form): 20 pixels further down and right of the browser's
// corner (and 25 further right) for each, back at the corner after ten,
// with the browser's size.
struct BrowserFormPlace {
    int top = 0, left = 0, browserWidth = 0, browserHeight = 0;
};
BrowserFormPlace PlaceBrowserForm(std::int32_t number);
