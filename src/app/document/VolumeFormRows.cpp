/*
 * Makes the windowing, lighting, volume list and statistics forms and publishes each in a shared
 * slot, through which other code can find it without knowing the table. The windowing maker does
 * more: it also publishes the form's histogram editor and fills the document hook that resets it.
 */
#include "app/document/VolumeFormRows.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/statistics/VolumeStatisticsForm.h"
#include "volumeforms/transfer/WindowHistogram.h"
#include "volumeforms/volumes/VolumeForm.h"
#include "volumeforms/windowing/WindowingForm.h"

namespace {

std::shared_ptr<Control> MakeWindowingForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<WindowingForm>(name, top, left, width, height);
    ActiveWindowingForm.Set(form);
    // The editor belongs to the form, so it can be published only after the form is constructed.
    TheWindowHistogram.Set(form->editor);
    ChangeDocumentHooks([](DocumentHooks& hooks) {
        // Assigns this one hook and leaves the others as they are. It captures nothing and reads
        // the slot at each call, so it resets whichever histogram is there then, or does nothing
        // when the slot is empty.
        hooks.resetWindowHistogram = [] {
            if (const std::shared_ptr<WindowHistogram> histogram = TheWindowHistogram.Get())
                histogram->ResetTransferFunction();
        };
    });
    return form;
}

std::shared_ptr<Control> MakeLightingForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<LightingForm>(name, top, left, width, height);
    ActiveLightingForm.Set(form);
    return form;
}

std::shared_ptr<Control> MakeVolumeForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<VolumeForm>(name, top, left, width, height);
    TheVolumeListForm.Set(form);
    return form;
}

// Hidden; nothing in the program opens it or gives it records yet.
std::shared_ptr<Control> MakeStatisticsForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<VolumeStatisticsForm>(name, top, left, width, height);
    TheStatisticsForm.Set(form);
    return form;
}

}  // namespace

// The four rows are independent: one that already has a maker keeps it without affecting the rest.
void InstallVolumeForms() {
    RegisterFormRowUnlessPresent("WindowForm", {MakeWindowingForm, {}, {}});
    RegisterFormRowUnlessPresent("LightingForm", {MakeLightingForm, {}, {}});
    RegisterFormRowUnlessPresent("VolumeForm", {MakeVolumeForm, {}, {}});
    RegisterFormRowUnlessPresent("VolumeStatisticsForm", {MakeStatisticsForm, {}, {}});
}
