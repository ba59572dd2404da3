// The colour form's controls, their wiring and their layout.
#include <initializer_list>

#include "gui/colour/ColorForm.h"
#include "gui/controls/GuiColors.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/CellLayouts.h"
#include "gui/layouts/ListLayouts.h"
#include "gui/layouts/SharedSpacers.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ColorKey.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Slider.h"

namespace {

// Refers to the named colour instead of copying it, so its value is read when MakeControls builds
// the palette and not while this table is being initialised.
struct PaletteEntry {
    const char* name;
    const Color& colour;
};

// The named colours in the order the palette column shows them.
const PaletteEntry PaletteEntries[] = {
    {"Red", ColorRed},         {"Medium Red", ColorMediumRed}, {"Pink", ColorPink},
    {"Orange", ColorOrange},   {"Yellow", ColorYellow},        {"Green", ColorGreen},
    {"Light Green", ColorLightGreen}, {"Off Green", ColorOffGreen}, {"Dark Green", ColorDarkGreen},
    {"Cyan", ColorCyan},       {"Blue", ColorBlue},            {"Light Blue", ColorLightBlue},
    {"Purple", ColorPurple},   {"White", ColorWhite},          {"Light Grey", ColorLightGrey},
    {"Grey", ColorGrey},       {"Dark Grey", ColorDarkGrey},   {"Black", ColorBlack},
};

const char* const Description =
    "Please select a color below.  First choose a color brightness, followed by the desired color in the "
    "color wheel.";

using ControlPtr = Control::ControlPtr;

ControlPtr Fixed(const ControlPtr& control) { return std::make_shared<FixedSizeLayout>(control); }

// Makes a layout and adds the children in the order given. The list's element type is the base
// pointer, so one call can mix labels, sliders, spacers and nested layouts. LayoutType cannot be
// deduced from the arguments and has to be named; it needs a default constructor and AddChild.
template <typename LayoutType>
std::shared_ptr<LayoutType> LayoutOf(std::initializer_list<ControlPtr> children) {
    auto layout = std::make_shared<LayoutType>();
    for (const ControlPtr& child : children) layout->AddChild(child);
    return layout;
}

// The text starts empty; SetExample later writes the channel's number into it, such as 255 for
// full red.
std::shared_ptr<Label> ChannelLabel(const char* name, const char* tooltip) {
    auto label = std::make_shared<Label>(name, 0, 0, 75, String(), Label::AlignLeft);
    label->SetTooltip(tooltip);
    return label;
}

// Makes a slider one text line high, measured from the default font. Without a font the height is
// 0, so the font has to be loaded before the form is made for the slider to have any height.
std::shared_ptr<Slider> LineSlider(const char* name, int sliderWidth, const char* tooltip) {
    const int lineHeight = DefaultFont ? DefaultFont->GetLineHeight() : 0;
    auto slider = std::make_shared<Slider>(name, 0, 0, sliderWidth, lineHeight, true);
    slider->SetTooltip(tooltip);
    return slider;
}

}  // namespace

// Every control is created at 0, 0, since LayOut decides where it goes; only the sizes given here
// matter. Connect and LayOut use these pointers unchecked, so a part they name must be created
// here first.
void ColorForm::MakeControls() {
    descriptionLabel = std::make_shared<Label>("LabelDescription", 0, 0, 512, Description, Label::AlignLeft);
    descriptionLabel->SetTooltip(Description);
    redLabel = ChannelLabel("Red", "Red value in current selection.");
    greenLabel = ChannelLabel("Green", "Green value in current selection.");
    blueLabel = ChannelLabel("Blue", "Blue value in current selection.");
    wheel = std::make_shared<ColorKey>("Key", 0, 0, 512, 512);
    wheel->SetTooltip("Selects a color.");
    oldSwatch = std::make_shared<ColorExample>("Old", 0, 0, 75, 75, ColorWhite, "The previous color.");
    exampleSwatch =
        std::make_shared<ColorExample>("Example", 0, 0, 75, 75, ColorWhite, "The newly selected color.");
    brightnessLabel = std::make_shared<Label>("ValueLabel", 0, 0, 100, "Brightness:", Label::AlignRight);
    brightnessSlider =
        LineSlider("Luminosity", 250, "Changes the brightness of the current color selection.");
    opacityLabel = std::make_shared<Label>("OpacityLabel", 0, 0, 75, "Opacity", Label::AlignRight);
    opacitySlider = LineSlider("Opacity", 240, "Changes the opacity of the current color selection.");
    saveButton = std::make_shared<Button>("OK", 0, 0, "Save");
    saveButton->SetTooltip("Saves the currently selected color.");
    // Room for 20 holds the eighteen entries without the vector growing on the way.
    palette.reserve(20);
    for (const PaletteEntry& entry : PaletteEntries)
        palette.push_back(std::make_shared<ColorExample>("ColorExample", 0, 0, 20, 20, entry.colour, entry.name));
}

// Routes the picks to SetExample, which shows a colour and writes it to the bound variable. The
// handlers capture a bare this, so their connections must not outlive the form. partConnections_
// is declared after the control pointers and is therefore destroyed before them, which disconnects
// the handlers first.
void ColorForm::Connect() {
    auto& wires = partConnections_;
    wires.emplace_back(wheel->colorChanged.connect([this](std::shared_ptr<ColorKey>, Color c) { SetExample(c); }));
    // The slider handlers hand their value to the wheel alone. A new colour gets to SetExample
    // from there only through the wheel's colorChanged, connected above.
    wires.emplace_back(brightnessSlider->valueChanged.connect(
        [this](std::shared_ptr<Slider>, float value) { wheel->SetBrightness(value); }));
    wires.emplace_back(opacitySlider->valueChanged.connect(
        [this](std::shared_ptr<Slider>, float value) { wheel->SetOpacity(value); }));
    // A palette pick goes straight to SetExample, so this handler moves neither the wheel nor the
    // sliders.
    for (const std::shared_ptr<ColorExample>& swatch : palette) {
        wires.emplace_back(
            swatch->colorChanged.connect([this](std::shared_ptr<ColorExample>, Color c) { SetExample(c); }));
    }
    wires.emplace_back(saveButton->click.connect([this](std::shared_ptr<Button>) { Save(); }));
    // The close box belongs to the Form base and must exist by now. Cancel ends the binding but,
    // unlike Save, does not itself call Hide.
    wires.emplace_back(closeBox->click.connect([this](std::shared_ptr<Button>) { Cancel(); }));
}

void ColorForm::LayOut() {
    // The same spacer object fills every gap in this form, so a change to it would alter all of
    // them together.
    const ControlPtr& gap = DefaultSpacer;
    auto channels = LayoutOf<VerticalLayout>({Fixed(redLabel), gap, Fixed(greenLabel), gap, Fixed(blueLabel)});
    auto swatches = LayoutOf<HorizontalLayout>({Fixed(oldSwatch), gap, Fixed(exampleSwatch), gap, channels});
    auto brightness = LayoutOf<HorizontalLayout>({brightnessLabel, brightnessSlider});
    auto mainColumn =
        LayoutOf<VerticalLayout>({descriptionLabel, gap, brightness, gap, Fixed(wheel), gap, swatches});
    auto paletteColumn = std::make_shared<VerticalLayout>();
    // Each swatch is followed by a gap, the last one too, so eighteen colours give the column 36
    // children.
    for (const std::shared_ptr<ColorExample>& swatch : palette) {
        paletteColumn->AddChild(Fixed(swatch));
        paletteColumn->AddChild(gap);
    }
    auto columns = std::make_shared<RightPriorityLayout>(mainColumn, paletteColumn, 4);
    auto save = std::make_shared<AlignLayout>(AlignLayout::Right, saveButton);
    content = std::make_shared<BottomPriorityLayout>(columns, save, 4);
    // No shared pointer owns the form yet; the layout only hands its
    // controls to it and keeps no pointer to it, so a non-owning one serves.
    content->AddToParent(ControlPtr(ControlPtr(), this));
    // Comes last, when content holds the whole tree and its controls have been handed to the form.
    Relayout();
}
