#include "import/studies/PatientBrowserSlot.h"

ControlSlot PatientBrowserSlot;

bool HasPACSPatientForm() { return PatientBrowserSlot.Get() != nullptr; }
