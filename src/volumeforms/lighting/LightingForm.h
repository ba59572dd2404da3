#pragma once
// The lighting form: the ambient colour and its contribution, the specular
// shininess, and the eight lights, one LightingSettingPanel each (lights 1
// to 4 in the left column, 5 to 8 in the right). The values live in the
// live lighting block, which the lighting pass copies at every frame, so a
// change shows in the next one; the form keeps none of them.
//
// Threads: the per-frame update on the main thread; the swatch, the sliders
// and the colour form's results on the mouse input thread. Every write goes
// through CurrentLighting.Update.
#include <array>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/frames/Form.h"
#include "volume/lighting/LightingSettings.h"
#include "volumeforms/lighting/LightColors.h"

class ColorExample;
class Label;
class LightingSettingPanel;
class Slider;
class TextBox;

class LightingForm : public Form {
public:
    static constexpr float ShininessMinimum = 1.0f;
    static constexpr float ShininessMaximum = 64.0f;

    // A close box and no title; hidden; laid out around its panels.
    LightingForm(String name, int top, int left, int width, int height);
    ~LightingForm() override;

    // While the scene controller exists: the ambient swatch and box, the
    // shininess slider's binding and its caption "Shininess (32):". The
    // panels update themselves in any case.
    void OnUpdate() override;

    // The colour box of the kind: "TextDiffuse" or "TextSpecular" of the
    // light's panel, or "TextAmbiance"; empty for a light outside 0..7.
    std::shared_ptr<TextBox> ColorTextBox(LightColor kind, int light) const;

    std::shared_ptr<Label> labelAmbience;
    std::shared_ptr<Label> labelShininess;
    std::shared_ptr<ColorExample> colorAmbient;
    std::shared_ptr<Slider> sliderShininess;
    std::shared_ptr<TextBox> textAmbiance;
    std::shared_ptr<Slider> sliderAmbiance;
    std::array<std::shared_ptr<LightingSettingPanel>, LightingSettings::LightCount> panels;

private:
    void MakeControls();
    void LayOut();
    void Connect();

    std::vector<boost::signals2::scoped_connection> connections_;
};
