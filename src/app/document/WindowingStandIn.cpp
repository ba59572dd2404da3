/*
 * Supplies a maker for the "WindowForm" row that builds a hidden form around a transfer-function
 * editor. Running the maker also puts the editor in its slot, registers the hotkey and fills the
 * document's reset hook. Hotkey and hook capture nothing: they look the form and the editor up in
 * their slots at each call, and do nothing while a slot is empty.
 */
#include "app/document/WindowingStandIn.h"

#include <memory>

#include "app/document/DocumentHooks.h"
#include "app/document/FormGlobals.h"
#include "app/document/FormMakers.h"
#include "gui/frames/Form.h"
#include "gui/keys/HotkeyManager.h"
#include "platform/input/VirtualKeys.h"
#include "volumeforms/shared/VolumeFormSlots.h"
#include "volumeforms/transfer/WindowHistogram.h"

namespace {

constexpr int kVkF8 = platform::VK_F1 + 7;

std::shared_ptr<Control> MakeWindowingForm(const String& name, int top, int left, int width, int height) {
    const auto form = std::make_shared<Form>(name, top, left, width, height, true);
    form->SetTitle("Volume Visualization");
    form->hidden = true;
    // Half the side margin stays free at the left, right and bottom: the left offset takes one
    // half and the reduced width leaves the other.
    const auto editor = std::make_shared<WindowHistogram>("HistogramView", Form::TopMargin, Form::SideMargins / 2,
                                                          width - Form::SideMargins,
                                                          height - Form::TopMargin - Form::SideMargins / 2);
    form->AddChild(editor);
    TheWindowHistogram.Set(editor);
    HotkeyManager::Instance()->Register(kVkF8, false, false, true, [](HotkeyManager::HotkeyInfo&, unsigned) {
        if (const auto windowing = std::dynamic_pointer_cast<Form>(TheWindowingForm.Get()))
            windowing->ToggleVisible(true);
    });
    ChangeDocumentHooks([](DocumentHooks& hooks) {
        hooks.resetWindowHistogram = [] {
            if (const std::shared_ptr<WindowHistogram> histogram = TheWindowHistogram.Get())
                histogram->ResetTransferFunction();
        };
    });
    return form;
}

}  // namespace

void InstallWindowingStandIn() { RegisterFormRowUnlessPresent("WindowForm", {MakeWindowingForm, {}, {}}); }
