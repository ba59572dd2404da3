// The lighting form read back: every swatch shows its light's colour at its
// centre, and the colour boxes their text. The form is larger than the test
// window, so it is drawn into an offscreen target. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/ColorSwatches.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightColors.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/lighting/LightingSettingPanel.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 1100, ScreenHeight = 700;

class LightingFormDraw : public widgettest::WidgetDrawFixture {
protected:
    void TearDown() override {
        TheDataSynk.Set(nullptr);
        LightingSettings::SetDefaults();
        WidgetDrawFixture::TearDown();
    }
    // A swatch's centre, its parent's corner at (left, top) in the window.
    static testsupport::Rgba SwatchCentre(const Control::ControlPtr& swatch, int left, int top) {
        return WindowPixel(left + swatch->left + swatch->width / 2, top + swatch->top + swatch->height / 2);
    }
};

}  // namespace

TEST_F(LightingFormDraw, EverySwatchShowsItsLightsColourAtItsCentre) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    const auto synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    CurrentLighting.Update([](LightingSettings& s) {
        for (int i = 0; i < LightingSettings::LightCount; ++i) {
            const float f = float(i) / 7.0f;
            s.Lights[std::size_t(i)].Diffuse = glm::vec3(1.0f - f, f, 0.25f);
            s.Lights[std::size_t(i)].Specular = glm::vec3(0.1f, 0.5f * f, 1.0f - f);
        }
        s.LightingAmbient = glm::vec3(0.2f, 0.8f, 0.4f);
    });
    const auto form = std::make_shared<LightingForm>("LightingForm", 350, 350, 400, 100);
    root->AddChild(form);
    form->SetPosition(20, 20);
    form->SetHidden(false);
    form->Update();
    // Making the scene controller bound the window's framebuffer.
    screen.Bind();
    Redraw();
    SaveWindowPng("lighting-form.png");

    ASSERT_LE(form->left + form->width, ScreenWidth);
    ASSERT_LE(form->top + form->height, ScreenHeight);
    const LightingSettings lighting = CurrentLighting.Copy();
    const Color ambient = ToColor(lighting.LightingAmbient);
    EXPECT_TRUE(IsColour(SwatchCentre(form->colorAmbient, form->left, form->top), ambient.r, ambient.g, ambient.b));
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        SCOPED_TRACE("light " + std::to_string(i + 1));
        const std::shared_ptr<LightingSettingPanel>& panel = form->panels[std::size_t(i)];
        const int left = form->left + panel->left, top = form->top + panel->top;
        const Color diffuse = ToColor(lighting.Lights[std::size_t(i)].Diffuse);
        const Color specular = ToColor(lighting.Lights[std::size_t(i)].Specular);
        EXPECT_TRUE(IsColour(SwatchCentre(panel->colorDiffuse, left, top), diffuse.r, diffuse.g, diffuse.b));
        EXPECT_TRUE(IsColour(SwatchCentre(panel->colorSpecular, left, top), specular.r, specular.g, specular.b));
    }
}
