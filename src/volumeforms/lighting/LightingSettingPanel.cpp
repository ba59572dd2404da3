/*
 * Ties the controls of one light to that light's fields in the live lighting block. The toggle and
 * the contribution sliders are bound through accessors that carry the light's index, the position
 * boxes store through OnPositionChanged, and the swatches open the colour picker, whose result
 * comes back through the colour boxes' edit signals. OnUpdate copies the light and shows its
 * position and colours, so changes made elsewhere appear too. The index is clamped once at
 * construction, and the other methods rely on it being in range.
 */
#include "volumeforms/lighting/LightingSettingPanel.h"

#include <algorithm>
#include <cctype>
#include <type_traits>
#include <utility>

#include "gui/controls/Control.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/widgets/BoundField.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightColorPicker.h"
#include "volumeforms/lighting/LightColors.h"
#include "volumeforms/shared/FormRows.h"

namespace {

using ControlPtr = Control::ControlPtr;

// The contexts of the light fields' accessors: one stable index per light.
constexpr std::array<int, LightingSettings::LightCount> LightIndices{0, 1, 2, 3, 4, 5, 6, 7};

// A field of one light of the live lighting, read and written under its
// lock, e.g. LightField<&LightingSettings::Light::Enabled>(2).
template <auto Member>
auto LightField(int light) {
    using T = std::remove_cvref_t<decltype(std::declval<LightingSettings::Light&>().*Member)>;
    // The two functions capture nothing and learn the light from the context pointer, which points
    // into LightIndices. That array has static storage, so the pointer stays valid after this
    // returns, where the address of the `light` parameter would dangle. The const_cast only fits
    // the pointer to void*; both functions read it as a const int.
    return FieldAccessor<T>{
        [](void* c) {
            // For light 2 the context points at element 2, which holds the number 2 itself.
            const std::size_t i = std::size_t(*static_cast<const int*>(c));
            return CurrentLighting.Read([i](const LightingSettings& s) { return s.Lights[i].*Member; });
        },
        [](void* c, T value) {
            const std::size_t i = std::size_t(*static_cast<const int*>(c));
            // Assigns the one member instead of writing back a whole light, so a change another
            // thread made to a neighbouring field is not lost.
            CurrentLighting.Update([i, value](LightingSettings& s) { s.Lights[i].*Member = value; });
        },
        const_cast<int*>(&LightIndices[std::size_t(light)])};
}

// One width and right alignment for every label of the panel, so the controls beside them line up
// from row to row.
std::shared_ptr<Label> MakeLabel(const char* name, const String& text) {
    return std::make_shared<Label>(name, 0, 0, LightingSettingPanel::LabelWidth, text, Label::AlignRight);
}

// A box shows its text only when it differs: setting it resets the caret.
void ShowText(TextBox& box, const String& text) {
    if (box.GetText() != text) box.SetText(text);
}

}  // namespace

// The clamp turns an index of 9 into light 7 and -1 into light 0, so neither the Lights array nor
// LightIndices is indexed out of range. As light_ is const, this holds for the panel's whole life.
LightingSettingPanel::LightingSettingPanel(String panelName, int lightIndex)
    : Panel(std::move(panelName), 0, 0, 0, 0), light_(std::clamp(lightIndex, 0, LightingSettings::LightCount - 1)) {
    // MakeControls comes first, as LayOut places and Connect dereferences the controls it creates.
    MakeControls();
    LayOut();
    Connect();
}

LightingSettingPanel::~LightingSettingPanel() = default;

// Judges single characters, so "--" passes here and the text as a whole is left to IsNumber in
// OnPositionChanged. A plus sign or an exponent's 'e' is refused. Direct comparison is defined for
// any int, which the isdigit family is not.
bool LightingSettingPanel::IsPositionCharacter(int character) {
    return (character >= '0' && character <= '9') || character == '-' || character == '.';
}

void LightingSettingPanel::MakeControls() {
    labelName = MakeLabel("LabelName", "Light " + String(light_ + 1) + ": ");
    volumeRender = std::make_shared<ToggleButton>("VolumeRender", 0, 0, "Enabled");
    volumeRender->SetTooltip("Turn this Light On/Off.");
    // The accessor both reads and writes the field, so Connect needs no handler for the toggle;
    // the two sliders below work the same way.
    volumeRender->Bind(LightField<&LightingSettings::Light::Enabled>(light_), false);
    labelPosition = MakeLabel("LabelPosition", "Position: ");
    labelDiffuse = MakeLabel("LabelDiffuse", "Diffuse: ");
    labelSpecular = MakeLabel("LabelSpecular", "Specular: ");

    const char* const positionNames[] = {"TextPositionX", "TextPositionY", "TextPositionZ"};
    // The order of the names must stay x, y, z, since a box's place in the array later selects the
    // component of Position.
    for (std::size_t axis = 0; axis < textPosition.size(); ++axis) {
        auto box = std::make_shared<TextBox>(positionNames[axis], 0, 0, PositionWidth, false);
        box->filter = [](int character) { return IsPositionCharacter(character) ? 1 : 0; };
        textPosition[axis] = box;
    }

    const int side = labelDiffuse->GetHeight();
    // The swatches start from the stored colours, so they are right even before the first
    // OnUpdate.
    colorDiffuse = std::make_shared<ColorExample>("ColorDiffuse", 0, 0, side, side,
                                                  ToColor(ReadLightColor(LightColor::Diffuse, light_)), String());
    colorSpecular = std::make_shared<ColorExample>("ColorSpecular", 0, 0, side, side,
                                                   ToColor(ReadLightColor(LightColor::Specular, light_)), String());
    textDiffuse = std::make_shared<TextBox>("TextDiffuse", 0, 0, ColorTextWidth, false);
    textSpecular = std::make_shared<TextBox>("TextSpecular", 0, 0, ColorTextWidth, false);
    // Typing is shut off, yet both boxes keep their edit handlers: the colour picker raises the
    // signal itself to pass on a picked colour.
    textDiffuse->Disable();
    textSpecular->Disable();

    const int sliderHeight = labelDiffuse->GetHeight();
    sliderDiffuseContribution =
        std::make_shared<Slider>("SliderDiffuseContribution", 0, 0, ContributionWidth, sliderHeight, true);
    sliderDiffuseContribution->Bind(LightField<&LightingSettings::Light::DiffuseContribution>(light_), 0.0f, 0.0f,
                                    1.0f);
    sliderSpecularContributions =
        std::make_shared<Slider>("SliderSpecularContributions", 0, 0, ContributionWidth, sliderHeight, true);
    sliderSpecularContributions->Bind(LightField<&LightingSettings::Light::SpecularContribution>(light_), 0.0f, 0.0f,
                                      1.0f);
}

void LightingSettingPanel::LayOut() {
    // The position row gives SpacedRow no spacer, so it adds DefaultSpacer by hand after its
    // label, where the other rows get one between all their cells.
    auto column = std::make_shared<VerticalLayout>();
    column->AddChild(SpacedRow({FixedCell(labelName), FixedCell(volumeRender)}, DefaultSpacer));
    column->AddChild(DefaultSpacer);
    // The three boxes side by side, without spacers.
    column->AddChild(SpacedRow({FixedCell(labelPosition), DefaultSpacer, FixedCell(textPosition[0]),
                                FixedCell(textPosition[1]), FixedCell(textPosition[2])},
                               nullptr));
    column->AddChild(DefaultSpacer);
    column->AddChild(SpacedRow({FixedCell(labelDiffuse), FixedCell(colorDiffuse), FixedCell(textDiffuse),
                                FixedCell(sliderDiffuseContribution)},
                               DefaultSpacer));
    column->AddChild(DefaultSpacer);
    column->AddChild(SpacedRow({FixedCell(labelSpecular), FixedCell(colorSpecular), FixedCell(textSpecular),
                                FixedCell(sliderSpecularContributions)},
                               DefaultSpacer));
    SetContent(column);
}

void LightingSettingPanel::Connect() {
    // Copied to a local so that the colour handlers capture a number and not the panel; only the
    // position handlers below need `this`.
    const int light = light_;
    for (std::size_t axis = 0; axis < textPosition.size(); ++axis) {
        // The panel owns its boxes and the connections end with it.
        connections_.emplace_back(textPosition[axis]->edit.connect(
            [this, axis](std::shared_ptr<TextBox>, String text) { OnPositionChanged(int(axis), text); }));
    }
    connections_.emplace_back(colorDiffuse->colorChanged.connect(
        [light](std::shared_ptr<ColorExample>, Color) { OpenLightColorPicker(LightColor::Diffuse, light); }));
    connections_.emplace_back(colorSpecular->colorChanged.connect(
        [light](std::shared_ptr<ColorExample>, Color) { OpenLightColorPicker(LightColor::Specular, light); }));
    // After a pick this stores the colour a second time, from its hex digits, as the picker has
    // already written it before raising the signal.
    connections_.emplace_back(textDiffuse->edit.connect(
        [light](std::shared_ptr<TextBox>, String text) { ApplyColorText(LightColor::Diffuse, light, text); }));
    connections_.emplace_back(textSpecular->edit.connect(
        [light](std::shared_ptr<TextBox>, String text) { ApplyColorText(LightColor::Specular, light, text); }));
}

// Runs on every edit, so unfinished text arrives as well. Typing "12" stores 1 and then 12;
// clearing the box stores nothing, so the last number stays and reappears once the focus has left.
// The axis check guards the index into Position.
void LightingSettingPanel::OnPositionChanged(int axis, const String& text) {
    if (axis < 0 || axis > 2 || text.empty() || !text.IsNumber()) return;
    // Parsed outside Update, which leaves just one assignment to do under the lock.
    const float value = text.ToFloat();
    const auto i = std::size_t(light_);
    CurrentLighting.Update([i, axis, value](LightingSettings& s) { s.Lights[i].Position[axis] = value; });
}

void LightingSettingPanel::OnUpdate() {
    // One Read copies the whole light, so the position, swatches and colour texts of this frame
    // agree even if another thread writes in the meantime.
    const LightingSettings::Light light =
        CurrentLighting.Read([i = std::size_t(light_)](const LightingSettings& s) { return s.Lights[i]; });

    // Asked once before the loop, so the three boxes are judged against the same focus.
    const ControlPtr focused = Control::GetFocused();
    for (std::size_t axis = 0; axis < textPosition.size(); ++axis) {
        // Never under the user's hands: the box shows the stored value once
        // the focus has left it.
        if (focused == textPosition[axis]) continue;
        // The rounding is for display: a stored 1.26 shows as "1.3".
        ShowText(*textPosition[axis], String::Format("%.1f", double(light.Position[int(axis)])));
    }

    // Assigned without a comparison, unlike the texts, as a swatch has no caret to disturb.
    colorDiffuse->color = ToColor(light.Diffuse);
    colorSpecular->color = ToColor(light.Specular);
    textDiffuse->Disable();
    // The text goes through the same ToColor as the swatch, so the two agree: channels 1, 0.5 and
    // 0 become the bytes 255, 127 and 0 in both.
    ShowText(*textDiffuse, ToRgbText(light.Diffuse));
    textSpecular->Disable();
    ShowText(*textSpecular, ToRgbText(light.Specular));
}
