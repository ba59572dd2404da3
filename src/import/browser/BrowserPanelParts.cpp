/*
 * Builds the widgets the folder panels share and lays them out. The two-button overload of the
 * list layout forwards to the vector one, which does the work. Relayout is kept apart because the
 * list changes after the panel is built, and then panel and browser must both be brought up to
 * date.
 */
#include "import/browser/BrowserPanelParts.h"

#include <mutex>

#include "gl/view/Viewport.h"
#include "gui/controls/ControlLifetime.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/progress/ProgressBarForm.h"
#include "gui/widgets/PictureButtons.h"
#include "import/studies/PatientBrowserSlot.h"

std::shared_ptr<ProgressBarForm> MakeFileProgressForm(std::unique_ptr<ControlLifetime>& lifetime) {
    const int w = GL::ScaledCellWidth, h = GL::ScaledCellHeight;
    // With a scaled cell 1600 wide the last argument is 800 - 200 = 600, an eighth of the width
    // left of the middle.
    auto form = MakeProgressBarForm("FileProgressBarForm", h / 2, w / 2 - w / 8);
    // Without a root the caller's lifetime is left untouched, and the form is still made and
    // returned.
    if (const std::shared_ptr<Control> root = GetLockedDocument())
        lifetime = std::make_unique<ControlLifetime>(root, form);
    form->Hide();
    return form;
}

std::shared_ptr<PictureButton> MakePanelButton(String name, int picture, String caption) {
    // A line height of 20 gives a button of 80 by 60; without a default font both sides are 0.
    const int line = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    return std::make_shared<PictureButton>(std::move(name), 0, 0, 4 * line, 3 * line, picture, picture,
                                           std::move(caption));
}

std::shared_ptr<AutoLayout> MakeHeadedListLayout(const Control::ControlPtr& label, const Control::ControlPtr& first,
                                                 const Control::ControlPtr& second, const Control::ControlPtr& list) {
    return MakeHeadedListLayout(label, std::vector<Control::ControlPtr>{first, second}, list);
}

std::shared_ptr<AutoLayout> MakeHeadedListLayout(const Control::ControlPtr& label,
                                                 const std::vector<Control::ControlPtr>& buttonList,
                                                 const Control::ControlPtr& list) {
    auto buttons = std::make_shared<HorizontalLayout>();
    for (std::size_t index = 0; index < buttonList.size(); ++index) {
        // The spacer goes before every button but the first, so one button gets none and an empty
        // list gives an empty row.
        if (index > 0) buttons->AddChild(DefaultSpacer);
        buttons->AddChild(buttonList[index]);
    }
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(std::make_shared<RightPriorityLayout>(
        label, std::make_shared<AlignLayout>(AlignLayout::Right, buttons), 4));
    column->AddChild(DefaultSpacer);
    column->AddChild(std::make_shared<StretchFullLayout>(list));
    return column;
}

// The lock is held across all three passes, so a thread drawing under it never meets a
// half-finished layout. With an empty slot only the panel is laid out.
void RelayoutPanelAndBrowser(Control& panel) {
    std::lock_guard draw(DrawLock);
    panel.Relayout();
    if (const std::shared_ptr<Control> browser = PatientBrowserSlot.Get()) browser->Relayout();
    panel.Relayout();
}
