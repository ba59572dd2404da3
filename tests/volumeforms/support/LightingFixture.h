#pragma once
// The lighting form over the input-thread fixture's document: made as the
// document makes it ("LightingForm", 350, 350, 400 x 100), shown and in the
// program's slot, with the colour form beside it, a scene controller, the
// lighting at the scene's defaults and the swatches' colour variables not
// yet used. Clicks go through the real mouse input thread; typing goes to
// the focused control, as the window procedure sends it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gl/window/Keyboard.h"
#include "gui/colour/ColorForm.h"
#include "gui/support/InputThreadFixture.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ColorSwatches.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightColors.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/lighting/LightingSettingPanel.h"
#include "volumeforms/shared/VolumeFormSlots.h"

namespace lightingtest {

class LightingFixture : public widgettest::InputThreadFixture {
protected:
    static constexpr int ScreenWidth = 1600, ScreenHeight = 1000;

    void SetUp() override {
        InputThreadFixture::SetUp();
        // Room for the lighting form and the colour form side by side.
        GL::ResizeWindow(ScreenWidth, ScreenHeight);
        doc->SetBounds(0, 0, ScreenWidth, ScreenHeight);
        Keyboard::Init();
        LightingSettings::SetDefaults();
        ForgetSwatchColors();
        synk = std::make_shared<DataSynk>();
        TheDataSynk.Set(synk);
        colorForm = std::make_shared<ColorForm>("ColorForm", 10, 1000, 100, 100);
        TheColorForm = colorForm;
        doc->AddChild(colorForm);
        form = std::make_shared<LightingForm>("LightingForm", 350, 350, 400, 100);
        ActiveLightingForm.Set(form);
        doc->AddChild(form);
        form->SetHidden(false);
        form->SetPosition(0, 0);
    }
    void TearDown() override {
        InputThreadFixture::TearDown();
        Control::SetFocused(nullptr);
        ActiveLightingForm.Set(nullptr);
        TheColorForm.reset();
        TheDataSynk.Set(nullptr);
        RenderTaskQueue::RunAll();
        form.reset();
        colorForm.reset();
        synk.reset();
        Keyboard::Init();
        LightingSettings::SetDefaults();
        ForgetSwatchColors();
    }

    void Frame() { form->Update(); }
    LightingSettingPanel& Panel(int light) { return *form->panels[std::size_t(light)]; }
    static LightingSettings::Light Light(int light) {
        return CurrentLighting.Read([light](const LightingSettings& s) { return s.Lights[std::size_t(light)]; });
    }

    // A control's top-left corner in window pixels (one GUI unit each).
    struct Corner {
        int x = 0, y = 0;
    };
    Corner WindowCorner(const Control::ControlPtr& control) {
        Control::Chain chain;
        Control::GetAncestors(doc, control, chain);
        EXPECT_FALSE(chain.empty()) << control->name << " is in the document";
        Corner corner;
        for (const Control::ControlPtr& c : chain)
            if (c != doc) corner.x += c->left, corner.y += c->top;
        return corner;
    }
    // Clicks the middle of a control, wherever it sits in the document.
    void ClickOn(const Control::ControlPtr& control) {
        const Corner corner = WindowCorner(control);
        ClickAt(corner.x + control->width / 2, corner.y + control->height / 2);
    }
    // Clicks the right end of a horizontal slider.
    void ClickRightEnd(const Control::ControlPtr& slider) {
        const Corner corner = WindowCorner(slider);
        ClickAt(corner.x + slider->width - 1, corner.y + slider->height / 2);
    }
    // Clicks the form's title bar: the focus leaves whatever held it.
    void ClickTitleBar() { ClickAt(form->left + form->width / 2, form->top + 10); }
    // Types the text into the focused control, key by key.
    static void Type(const std::string& text) {
        for (char c : text) {
            const Control::ControlPtr focused = Control::GetFocused();
            ASSERT_TRUE(focused) << "a control holds the focus";
            static_cast<void>(focused->OnKey(static_cast<unsigned char>(c)));
        }
    }
    // Clicks into the box and selects its text, as a user about to retype it.
    void FocusAndSelectAll(const Control::ControlPtr& box) {
        ClickOn(box);
        ASSERT_EQ(Control::GetFocused(), box);
        Type("\x01");  // Ctrl+A
    }
    // Picks a palette colour in the open colour form and saves it.
    void PickAndSave(std::size_t paletteEntry) {
        ASSERT_FALSE(colorForm->IsHidden()) << "the colour form is open";
        ClickOn(colorForm->palette[paletteEntry]);
        ClickOn(colorForm->saveButton);
    }

    std::shared_ptr<DataSynk> synk;
    std::shared_ptr<ColorForm> colorForm;
    std::shared_ptr<LightingForm> form;
};

}  // namespace lightingtest
