#pragma once
// One light of the lighting form: its on/off toggle, its position in three
// text boxes, its diffuse and specular colours (a swatch that opens the
// colour form, and the colour as RRGGBB in a box the user cannot type in)
// and their contributions. The values live in the live lighting block; the
// panel keeps none of them.
//
// A position box stores every edit that reads as a number at once and
// shows the stored value with one decimal ("%.1f"), but only while it does
// not hold the keyboard focus: rewriting it under the user's hands would
// keep them from clearing it or starting a negative number, and would hide
// the precision they typed. It shows the stored value once the focus leaves.
//
// Threads: the per-frame update and the text edits on the main thread; the
// toggle, the sliders, the swatches and the colour form's results on the
// mouse input thread. Every write goes through CurrentLighting.Update, one
// field of one light at a time.
#include <array>
#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "gui/widgets/Panel.h"

class ColorExample;
class Label;
class Slider;
class TextBox;
class ToggleButton;

class LightingSettingPanel : public Panel {
public:
    static constexpr int LabelWidth = 90;
    static constexpr int PositionWidth = 75;
    static constexpr int ColorTextWidth = 80;
    static constexpr int ContributionWidth = 200;

    // The light index is 0 to 7; the caption counts from 1.
    LightingSettingPanel(String name, int lightIndex);
    ~LightingSettingPanel() override;

    // The position boxes that do not hold the focus, the swatches and the
    // colour boxes show the light's values.
    void OnUpdate() override;

    int GetLightIndex() const { return light_; }
    // A position box's text change: a number is stored in that component of
    // the light's position (0 x, 1 y, 2 z); anything else stores nothing.
    void OnPositionChanged(int axis, const String& text);

    // The accepted characters of the position boxes: digits, '-' and '.'.
    static bool IsPositionCharacter(int character);

    std::shared_ptr<Label> labelName;
    std::shared_ptr<ToggleButton> volumeRender;
    std::shared_ptr<Label> labelPosition;
    std::shared_ptr<Label> labelDiffuse;
    std::shared_ptr<Label> labelSpecular;
    std::array<std::shared_ptr<TextBox>, 3> textPosition;
    std::shared_ptr<ColorExample> colorDiffuse;
    std::shared_ptr<ColorExample> colorSpecular;
    std::shared_ptr<TextBox> textDiffuse;
    std::shared_ptr<TextBox> textSpecular;
    std::shared_ptr<Slider> sliderDiffuseContribution;
    std::shared_ptr<Slider> sliderSpecularContributions;

private:
    void MakeControls();
    void LayOut();
    void Connect();

    const int light_;
    std::vector<boost::signals2::scoped_connection> connections_;
};
