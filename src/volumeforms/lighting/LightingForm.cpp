/*
 * Builds the controls for the ambient colour, the shininess and the light panels, and ties them to
 * the live lighting block. The sliders reach the block through bound accessors, the ambient swatch
 * through the colour picker, and the ambient text box through its edit signal. OnUpdate carries
 * values the other way, from the block to the swatch, the box and the shininess caption, so a
 * change made elsewhere shows up as well.
 */
#include "volumeforms/lighting/LightingForm.h"

#include <algorithm>
#include <cmath>

#include "anatomy/scene/DataSynk.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "volumeforms/lighting/LightColorPicker.h"
#include "volumeforms/lighting/LightingSettingPanel.h"
#include "volumeforms/shared/FormRows.h"

namespace {

using ControlPtr = Control::ControlPtr;

constexpr int LabelWidth = 150;
constexpr int ShininessWidth = 400;
constexpr int AmbianceTextWidth = 100;
constexpr int AmbianceWidth = 150;
// Between the two panels of a row.
constexpr int PanelGap = 4;

// Toward zero; the stored value is not clamped, and a value no int holds
// (or NaN) would make the conversion undefined.
int TruncatedShininess(float value) {
    // Tested on its own because clamp cannot bring NaN into range: every comparison with it is
    // false.
    if (std::isnan(value)) return 0;
    // The bounds lie within a 32-bit int, which ends near 2.147e9, and a float holds them exactly.
    // A value of 32.9 gives 32.
    return int(std::clamp(value, -2.0e9f, 2.0e9f));
}

}  // namespace

LightingForm::LightingForm(String formName, int topValue, int leftValue, int widthValue, int heightValue)
    : Form(std::move(formName), topValue, leftValue, widthValue, heightValue, true) {
    resizableLeft = true;
    resizableRight = true;
    // The order counts: LayOut places the controls and Connect dereferences them, so both need
    // MakeControls first, and Relayout comes once the content is set.
    MakeControls();
    LayOut();
    Connect();
    Relayout();
}

LightingForm::~LightingForm() = default;

void LightingForm::MakeControls() {
    labelAmbience = std::make_shared<Label>("LabelAmbience", 0, 0, LabelWidth, "Ambience: ", Label::AlignRight);
    labelShininess = std::make_shared<Label>("LabelShininess", 0, 0, LabelWidth, "Shininess: ", Label::AlignRight);
    // The label's height becomes the swatch's side and the sliders' height, so the controls of
    // both rows match.
    const int side = labelAmbience->GetHeight();
    // The light index is a mere filler here, as ReadLightColor ignores it for Ambient.
    colorAmbient = std::make_shared<ColorExample>("ColorAmbient", 0, 0, side, side,
                                                  ToColor(ReadLightColor(LightColor::Ambient, 0)), String());
    sliderShininess = std::make_shared<Slider>("SliderShininess", 0, 0, ShininessWidth, side, true);
    sliderShininess->Bind(LiveField<&LightingSettings::LightingShininess>(CurrentLighting), ShininessMinimum,
                          ShininessMinimum, ShininessMaximum);
    textAmbiance = std::make_shared<TextBox>("TextAmbiance", 0, 0, AmbianceTextWidth, false);
    // Disabled against typing; its edit handler still runs when the colour picker raises the
    // signal itself after a pick.
    textAmbiance->Disable();
    sliderAmbiance = std::make_shared<Slider>("SliderAmbiance", 0, 0, AmbianceWidth, side, true);
    sliderAmbiance->Bind(LiveField<&LightingSettings::LightingAmbientContribution>(CurrentLighting), 0.0f, 0.0f,
                         1.0f);
    // The control names count from 0 ("Setting0"), while the panels' captions count from 1.
    for (int i = 0; i < LightingSettings::LightCount; ++i)
        panels[std::size_t(i)] = std::make_shared<LightingSettingPanel>("Setting" + String(i), i);
}

void LightingForm::LayOut() {
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(SpacedRow(
        {FixedCell(labelAmbience), FixedCell(colorAmbient), FixedCell(textAmbiance), FixedCell(sliderAmbiance)},
        DefaultSpacer));
    column->AddChild(DefaultSpacer);
    column->AddChild(SpacedRow({FixedCell(labelShininess), FixedCell(sliderShininess)}, DefaultSpacer));
    column->AddChild(DefaultSpacer);
    // Lights 1 to 4 on the left, 5 to 8 on the right.
    auto lights = std::make_shared<EqualVerticalLayout>();
    // With eight lights half is 4, so the first row pairs panels 0 and 4 and the last one 3 and 7.
    // An odd light count would leave the last panel out of the layout.
    constexpr std::size_t half = LightingSettings::LightCount / 2;
    for (std::size_t i = 0; i < half; ++i) {
        auto pair = std::make_shared<EqualHorizontalLayout>(PanelGap);
        pair->AddChild(panels[i]);
        pair->AddChild(panels[i + half]);
        lights->AddChild(pair);
    }
    column->AddChild(lights);
    content = column;
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
}

// Neither handler captures the form: both go straight to the live lighting by kind, so they need
// nothing of the form's state.
void LightingForm::Connect() {
    // The form owns these controls and the connections end with it.
    connections_.emplace_back(colorAmbient->colorChanged.connect(
        [](std::shared_ptr<ColorExample>, Color) { OpenLightColorPicker(LightColor::Ambient, 0); }));
    connections_.emplace_back(textAmbiance->edit.connect(
        [](std::shared_ptr<TextBox>, String text) { ApplyColorText(LightColor::Ambient, 0, text); }));
}

void LightingForm::OnUpdate() {
    if (!TheDataSynk.Get()) return;
    // Read once, so that the swatch and the text of this frame come from the same colour.
    const glm::vec3 ambient = ReadLightColor(LightColor::Ambient, 0);
    colorAmbient->color = ToColor(ambient);
    textAmbiance->Disable();
    const String text = ToRgbText(ambient);
    // Setting a text resets the box's caret, so it is left alone while it already matches.
    if (textAmbiance->GetText() != text) textAmbiance->SetText(text);
    sliderShininess->Bind(LiveField<&LightingSettings::LightingShininess>(CurrentLighting), ShininessMinimum,
                          ShininessMinimum, ShininessMaximum);
    // Taken from the slider just bound above. A value of 32.7 is captioned "Shininess (32):", as
    // the fraction is cut off.
    const String caption = "Shininess (" + String(TruncatedShininess(sliderShininess->GetValue())) + "):";
    if (labelShininess->GetText() != caption) labelShininess->SetText(caption);
}

std::shared_ptr<TextBox> LightingForm::ColorTextBox(LightColor kind, int light) const {
    // Ambient is answered before the range check, so its light index may be anything; for the
    // other kinds the check guards the panel array.
    if (kind == LightColor::Ambient) return textAmbiance;
    if (light < 0 || light >= LightingSettings::LightCount) return nullptr;
    const std::shared_ptr<LightingSettingPanel>& panel = panels[std::size_t(light)];
    return kind == LightColor::Diffuse ? panel->textDiffuse : panel->textSpecular;
}
