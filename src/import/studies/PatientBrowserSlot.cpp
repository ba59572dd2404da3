/*
 * Holds the slot of the patient browser and works out staggered places for the forms opened from
 * it, counted from zero while the slot is empty.
 */
#include "import/studies/PatientBrowserSlot.h"

#include "gui/controls/Control.h"

ControlSlot PatientBrowserSlot;

bool HasPACSPatientForm() { return PatientBrowserSlot.Get() != nullptr; }

BrowserFormPlace PlaceBrowserForm(std::int32_t number) {
    constexpr int StaggerStep = 20, StaggerRange = 200, LeftShift = 25;
    // Number 3 gives 60, so top moves by 60 and left by 85; number 10 gives 200 % 200 = 0.
    const int offset = int((number * StaggerStep) % StaggerRange);
    BrowserFormPlace place{offset, offset + LeftShift, 0, 0};
    if (const std::shared_ptr<Control> browser = PatientBrowserSlot.Get()) {
        place.top += browser->GetTop();
        place.left += browser->GetLeft();
        place.browserWidth = browser->GetWidth();
        place.browserHeight = browser->GetHeight();
    }
    return place;
}
