#pragma once
// The patient browser form, held for the whole run: the document sets it
// when it makes the browser. The patient rows place their study forms from
// its top, left and height (empty: from the GUI's corner, 0 high, the
// form's own minimum); the source panels lay it out again after their rows
// change. Any thread reads it and first tests that it is set.
#include "gui/root/ControlSlot.h"

extern ControlSlot PatientBrowserSlot;

// Whether the browser has been made.
bool HasPACSPatientForm();
