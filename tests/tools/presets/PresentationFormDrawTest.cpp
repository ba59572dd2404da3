// The presentation form drawn with a current preset: its title in the title
// bar and the title box, the buttons in their rows. Saves a PNG.
#include <gtest/gtest.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "gl/window/WindowState.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/PictureButtons.h"
#include "gui/widgets/TextBox.h"
#include "tools/presets/PresentationForm.h"
#include "volume/presentation/PresentationSettingsList.h"

namespace {

constexpr int ScreenWidth = 640, ScreenHeight = 400;

// Changes the process-wide full-screen flag, current controller and preset list, and puts them
// back before the base fixture is torn down.
class PresentationFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        GL::FullScreen = savedFullScreen_;
        { const PresentationSettingsAccess list; list->clear(); }
        WidgetDrawFixture::TearDown();
    }
    // Text pixels inside a part of the form.
    std::pair<int, int> TextColumns(const Control::ControlPtr& part) {
        // A part's position is relative to its form, so the form's offset is added to get window
        // coordinates.
        return WidgetDrawFixture::TextColumns(form->left + part->left, form->top + part->top, part->width,
                                              part->height);
    }

    std::shared_ptr<PresentationForm> form;

private:
    // Read when the fixture is constructed, before the test body changes the flag.
    bool savedFullScreen_ = GL::FullScreen;
};

}  // namespace

TEST_F(PresentationFormDraw, ShowsTheCurrentPresetsTitleAndKeyAboveThePreviousAndNextButtons) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    // CreatePreset makes nothing without a current controller.
    TheDataSynk.Set(std::make_shared<DataSynk>());
    // Windowed: no auto-hide tab on the right edge.
    GL::FullScreen = false;
    { const PresentationSettingsAccess list; list->clear(); }
    form = std::make_shared<PresentationForm>("PresentationForm", 130, 0, 400, 100);
    root->AddChild(form);
    // Two presets, so the current one is the second: it has the title Setting 2 and the key F2,
    // and being the last it disables Next.
    form->CreatePreset();
    form->CreatePreset();
    form->Show(true);
    // Brings the controls up to date with the list before the picture is taken.
    form->Update();
    Redraw();
    SaveWindowPng("presentation-form.png");

    ASSERT_LE(form->top + form->height, ScreenHeight);
    EXPECT_EQ(form->GetText(), "Presentation: Setting 2");
    EXPECT_EQ(form->textTitle->GetText(), "Setting 2");
    EXPECT_EQ(form->dropHotkey->GetSelectedText(), "Hotkey F2");
    // A first column of 0 or more means that text pixels were found inside the box.
    EXPECT_GE(TextColumns(form->textTitle).first, 0) << "the title box shows the title";
    EXPECT_GE(TextColumns(form->dropHotkey).first, 0) << "the drop-down shows the key";
    // A larger top lies lower, so from the top the rows are create, key, title and previous.
    EXPECT_GT(int(form->buttonPrevious->top), int(form->textTitle->top));
    EXPECT_GT(int(form->textTitle->top), int(form->dropHotkey->top));
    EXPECT_GT(int(form->dropHotkey->top), int(form->buttonCreate->top));
    EXPECT_TRUE(form->buttonNext->disabled) << "the last preset is current";
    EXPECT_FALSE(form->buttonPrevious->disabled);
}
