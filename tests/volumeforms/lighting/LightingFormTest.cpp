// The lighting form's rules: position boxes that store what is typed and
// show the stored value with one decimal without overwriting the box the
// user types in, colours shown as RRGGBB, the swatches' shared colour
// variables and the picks that reach one light only, the shininess caption,
// following a reset, and the form's own row only with a scene controller.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "volumeforms/support/LightingFixture.h"

using lightingtest::LightingFixture;

namespace {

class LightingFormTest : public LightingFixture {};

}  // namespace

TEST_F(LightingFormTest, ATypedPositionIsStoredAtOnceAndShownWithOneDecimal) {
    Frame();
    // Panels and lights count from 0 while the captions count from 1, so index 3 is "Light 4".
    LightingSettingPanel& panel = Panel(3);
    EXPECT_EQ(panel.textPosition[0]->GetText(), "-500.0") << "light 4's x";
    FocusAndSelectAll(panel.textPosition[0]);
    Type("12");
    EXPECT_FLOAT_EQ(Light(3).Position.x, 12.0f);
    // Added to the "12" already in the box, which makes "12.5". The value was checked in between
    // to show that storing does not wait for the focus to leave.
    Type(".5");
    EXPECT_FLOAT_EQ(Light(3).Position.x, 12.5f) << "every edit that reads as a number is stored";
    EXPECT_FLOAT_EQ(Light(3).Position.y, -500.0f) << "only that component";
    EXPECT_FLOAT_EQ(Light(2).Position.x, 500.0f) << "only that light";

    // A stored value from elsewhere shows with one decimal in boxes
    // without the focus.
    CurrentLighting.Update([](LightingSettings& s) { s.Lights[3].Position.z = 1.27f; });
    Frame();
    // Positions are rounded for display, 1.27 to "1.3", while the colours further down are
    // truncated.
    EXPECT_EQ(panel.textPosition[2]->GetText(), "1.3");
}

TEST_F(LightingFormTest, TheBoxUnderTheUsersHandsIsNotOverwrittenUntilTheFocusLeaves) {
    Frame();
    LightingSettingPanel& panel = Panel(0);
    const std::shared_ptr<TextBox> box = panel.textPosition[1];

    // A minus sign alone stores nothing and stays in the box, so a negative
    // number can be typed.
    FocusAndSelectAll(box);
    Type("-");
    // The light keeps its default, since a lone minus does not read as a number.
    EXPECT_FLOAT_EQ(Light(0).Position.y, 500.0f);
    Frame();
    EXPECT_EQ(box->GetText(), "-");
    // Completes the text to "-40". Had the frame in between put "500.0" back, the sign would be
    // lost.
    Type("40");
    EXPECT_FLOAT_EQ(Light(0).Position.y, -40.0f);

    // The precision typed stays visible while the box is being edited.
    FocusAndSelectAll(box);
    Type("500.01");
    Frame();
    // A refresh would have shortened this to "500.0" under the user's hands.
    EXPECT_EQ(box->GetText(), "500.01");
    EXPECT_FLOAT_EQ(Light(0).Position.y, 500.01f);

    // A cleared box stores nothing; once the focus leaves, the box shows the
    // stored value again.
    FocusAndSelectAll(box);
    // The whole text is selected, so a single Backspace clears the box.
    Type("\x08");  // Backspace
    Frame();
    EXPECT_EQ(box->GetText(), "");
    ClickTitleBar();
    EXPECT_NE(Control::GetFocused(), box);
    Frame();
    // Only the display is rounded. The refresh must not count as an edit, or the stored 500.01
    // would turn into 500.
    EXPECT_EQ(box->GetText(), "500.0");
    EXPECT_FLOAT_EQ(Light(0).Position.y, 500.01f);
}

TEST_F(LightingFormTest, ThePositionBoxesTakeOnlyDigitsMinusAndPoint) {
    Frame();
    FocusAndSelectAll(Panel(1).textPosition[0]);
    // The letters and the space are dropped one by one and the rest joins up to "12.5". The "e"
    // goes too, so an exponent cannot be typed.
    Type("1a2 e.5x");
    EXPECT_EQ(Panel(1).textPosition[0]->GetText(), "12.5");
    EXPECT_FLOAT_EQ(Light(1).Position.x, 12.5f);
}

TEST_F(LightingFormTest, ColoursShowAsTruncatedRrggbb) {
    CurrentLighting.Update([](LightingSettings& s) {
        s.Lights[2].Diffuse = glm::vec3(0.5f);
        s.Lights[2].Specular = glm::vec3(1.0f, 0.0f, 0.25f);
        s.LightingAmbient = glm::vec3(0.1f, 0.2f, 0.3f);
    });
    Frame();
    // Each component is multiplied by 255 and cut off: 0.5 gives 127.5, then 127, or 7F; 0.25
    // gives 63.75, then 63, or 3F. Rounding would show 80 and 40 instead.
    EXPECT_EQ(Panel(2).textDiffuse->GetText(), "7F7F7F");
    EXPECT_EQ(Panel(2).colorDiffuse->color.load(), Color(127, 127, 127, 255));
    EXPECT_EQ(Panel(2).textSpecular->GetText(), "FF003F");
    EXPECT_EQ(form->textAmbiance->GetText(), "19334C");
    EXPECT_EQ(form->colorAmbient->color.load(), Color(25, 51, 76, 255));
    EXPECT_TRUE(Panel(2).textDiffuse->disabled.load());
    EXPECT_TRUE(form->textAmbiance->disabled.load());
}

TEST_F(LightingFormTest, TheColourBoxesStoreOnlySixOrMoreHexadecimalDigits) {
    struct Case {
        const char* text;
        bool stored;
        glm::vec3 expected;
    };
    const Case cases[] = {
        {"FF8000", true, {1.0f, 128.0f / 255.0f, 0.0f}},
        {"00ff40", true, {0.0f, 1.0f, 64.0f / 255.0f}},
        {"FF80", false, {}},
        {"GG0000", false, {}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Back to white before every case, so that a rejected text shows as an unchanged white and
        // not as the colour of the case before.
        LightingSettings::SetDefaults();
        const std::shared_ptr<TextBox> box = Panel(6).textSpecular;
        // Raises the edit signal by hand with the text as its argument, so the handler runs
        // without focus or keystrokes.
        box->edit(box, c.text);
        const glm::vec3 specular = Light(6).Specular;
        // An exact comparison, so the stored component has to be the digit pair divided by 255, as
        // in 80 hexadecimal to 128 / 255.
        EXPECT_EQ(specular, c.stored ? c.expected : glm::vec3(1.0f));
        EXPECT_EQ(Light(6).Diffuse, glm::vec3(1.0f)) << "the other colour stays";
    }
}

TEST_F(LightingFormTest, TheDiffusePickerStartsAtTheFirstLightsColourThenAtTheLastPick) {
    CurrentLighting.Update([](LightingSettings& s) {
        s.Lights[2].Diffuse = glm::vec3(0.2f, 0.4f, 0.6f);
        s.Lights[4].Diffuse = glm::vec3(0.9f, 0.1f, 0.1f);
        s.Lights[4].Specular = glm::vec3(0.0f, 0.5f, 0.0f);
    });
    Frame();
    // The first opening fills the shared diffuse variable from this light. Later openings find the
    // last pick in it, which is why light 5 was given a clearly different colour.
    ClickOn(Panel(2).colorDiffuse);
    EXPECT_EQ(colorForm->oldSwatch->color.load(), ToColor({0.2f, 0.4f, 0.6f})) << "light 3's colour";
    PickAndSave(3);
    const Color picked = colorForm->palette[3]->color;
    // A light stores three components and no alpha, so the pick is compared as an opaque colour.
    EXPECT_EQ(ToColor(Light(2).Diffuse), Color(picked.r, picked.g, picked.b, 255));

    ClickOn(Panel(4).colorDiffuse);
    EXPECT_EQ(colorForm->oldSwatch->color.load(), picked) << "the last colour picked, not light 5's";
    // The specular variable is another one, filled from light 5.
    colorForm->closeBox->click(colorForm->closeBox);
    ClickOn(Panel(4).colorSpecular);
    EXPECT_EQ(colorForm->oldSwatch->color.load(), ToColor({0.0f, 0.5f, 0.0f}));
}

TEST_F(LightingFormTest, APickChangesTheLightItWasOpenedForOnly) {
    Frame();
    // A pick for light 7 comes first, so that a connection left over from it would show as a
    // change to light 7 when light 2 is picked next.
    ClickOn(Panel(6).colorSpecular);
    PickAndSave(0);
    // Taken after the first pick, so the comparison below sees only what the second one changed.
    const LightingSettings before = CurrentLighting.Copy();

    ClickOn(Panel(1).colorSpecular);
    PickAndSave(9);
    const LightingSettings after = CurrentLighting.Copy();
    const Color picked = colorForm->palette[9]->color;
    EXPECT_EQ(ToColor(after.Lights[1].Specular), Color(picked.r, picked.g, picked.b, 255));
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        if (i == 1) continue;
        EXPECT_EQ(after.Lights[std::size_t(i)], before.Lights[std::size_t(i)]) << "light " << i + 1;
    }
    EXPECT_EQ(after.Lights[1].Diffuse, before.Lights[1].Diffuse);
    EXPECT_EQ(after.LightingAmbient, before.LightingAmbient);
    Frame();
    EXPECT_EQ(Panel(1).textSpecular->GetText(), ToRgbText(picked));

    // The ambient swatch reaches the ambient colour.
    ClickOn(form->colorAmbient);
    PickAndSave(5);
    const Color ambient = colorForm->palette[5]->color;
    EXPECT_EQ(ToColor(CurrentLighting.Copy().LightingAmbient), Color(ambient.r, ambient.g, ambient.b, 255));
}

TEST_F(LightingFormTest, WithoutTheColourFormASwatchDoesNothing) {
    // Clears only the global reference; the fixture still holds the form and can check that it
    // stayed hidden.
    TheColorForm.reset();
    Frame();
    const LightingSettings before = CurrentLighting.Copy();
    ClickOn(Panel(0).colorDiffuse);
    EXPECT_TRUE(colorForm->IsHidden());
    EXPECT_EQ(CurrentLighting.Copy(), before);
}

TEST_F(LightingFormTest, TheShininessCaptionTruncatesAndTheSliderSpansOneToSixtyFour) {
    CurrentLighting.Update([](LightingSettings& s) { s.LightingShininess = 32.9f; });
    Frame();
    // The caption is cut off like the colours, 32.9 to 32, while the stored shininess keeps its
    // fraction.
    EXPECT_EQ(form->labelShininess->GetText(), "Shininess (32):");
    EXPECT_FLOAT_EQ(form->sliderShininess->GetMinimum(), 1.0f);
    EXPECT_FLOAT_EQ(form->sliderShininess->GetMaximum(), 64.0f);
    // The slider at its right end writes the block.
    ClickRightEnd(form->sliderShininess);
    EXPECT_FLOAT_EQ(CurrentLighting.Copy().LightingShininess, 64.0f);
    Frame();
    EXPECT_EQ(form->labelShininess->GetText(), "Shininess (64):");
}

TEST_F(LightingFormTest, EveryPanelShowsTheDefaultsTheFrameAfterAReset) {
    CurrentLighting.Update([](LightingSettings& s) {
        for (LightingSettings::Light& light : s.Lights) {
            light.Enabled = false;
            light.Position = glm::vec3(1.0f, 2.0f, 3.0f);
            light.Diffuse = glm::vec3(0.0f);
            light.DiffuseContribution = 0.9f;
        }
    });
    Frame();
    // Makes sure the altered values had reached the boxes, so that the defaults seen later come
    // from the reset and were not there all along.
    ASSERT_EQ(Panel(7).textPosition[2]->GetText(), "3.0");
    LightingSettings::SetDefaults();
    Frame();
    // Positions and contributions are compared with the defaults themselves, so changing those
    // does not break the test; the white colours and the switched-on toggle are written out below.
    const LightingSettings defaults = LightingSettings::SceneDefaults();
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        SCOPED_TRACE("light " + std::to_string(i + 1));
        const LightingSettings::Light& light = defaults.Lights[std::size_t(i)];
        LightingSettingPanel& panel = Panel(i);
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_EQ(panel.textPosition[std::size_t(axis)]->GetText(),
                      String::Format("%.1f", double(light.Position[axis])));
        EXPECT_EQ(panel.textDiffuse->GetText(), "FFFFFF");
        EXPECT_EQ(panel.colorDiffuse->color.load(), Color(255, 255, 255, 255));
        EXPECT_TRUE(panel.volumeRender->IsChecked());
        EXPECT_FLOAT_EQ(panel.sliderDiffuseContribution->GetValue(), light.DiffuseContribution);
    }
}

TEST_F(LightingFormTest, WithoutASceneControllerOnlyThePanelsAreRefreshed) {
    // A frame with the scene controller still present fills the form's own row with the defaults,
    // which the checks below expect to find unchanged.
    Frame();
    TheDataSynk.Set(nullptr);
    CurrentLighting.Update([](LightingSettings& s) {
        s.LightingShininess = 7.0f;
        s.LightingAmbient = glm::vec3(0.0f);
        s.Lights[5].Position.x = 42.0f;
    });
    Frame();
    // Still the caption from the first frame, although the stored shininess is 7 by now.
    EXPECT_EQ(form->labelShininess->GetText(), "Shininess (20):");
    EXPECT_EQ(form->textAmbiance->GetText(), "FFFFFF");
    EXPECT_EQ(Panel(5).textPosition[0]->GetText(), "42.0");
}

TEST_F(LightingFormTest, TheToggleAndTheContributionSlidersWriteTheirLight) {
    Frame();
    ClickOn(Panel(3).volumeRender);
    EXPECT_FALSE(Light(3).Enabled);
    EXPECT_TRUE(Light(2).Enabled);
    ClickRightEnd(Panel(5).sliderSpecularContributions);
    EXPECT_FLOAT_EQ(Light(5).SpecularContribution, 1.0f);
    // The neighbouring light keeps its default, so the slider wrote to its own light only.
    EXPECT_FLOAT_EQ(Light(4).SpecularContribution, 0.05f);
}

TEST_F(LightingFormTest, TheFormHoldsEightPanelsInTwoColumns) {
    EXPECT_EQ(form->GetText(), "");
    for (int i = 0; i < LightingSettings::LightCount; ++i) {
        LightingSettingPanel& panel = Panel(i);
        // The panel's name counts from 0 and its caption from 1: "Setting0" reads "Light 1: ".
        EXPECT_EQ(panel.name, "Setting" + std::to_string(i));
        EXPECT_EQ(panel.GetLightIndex(), i);
        EXPECT_EQ(panel.labelName->GetText(), "Light " + std::to_string(i + 1) + ": ");
        EXPECT_TRUE(form->HasChild(form->panels[std::size_t(i)]));
    }
    // Lights 1 to 4 on the left, 5 to 8 on the right, row by row.
    for (int i = 0; i < 4; ++i) {
        // Panels i and i + 4 share a row, so light 1 stands beside light 5 and light 4 beside
        // light 8.
        EXPECT_EQ(Panel(i).top, Panel(i + 4).top);
        EXPECT_LT(Panel(i).left, Panel(i + 4).left);
        if (i > 0) EXPECT_GT(Panel(i).top, Panel(i - 1).top);
    }
    EXPECT_EQ(Panel(0).colorDiffuse->width, Panel(0).labelDiffuse->height);
    EXPECT_EQ(Panel(0).volumeRender->GetTooltip(), "Turn this Light On/Off.");
}
