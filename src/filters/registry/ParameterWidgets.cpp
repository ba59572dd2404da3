/*
 * Builds the control for a filter parameter from its type and later reads the setting back from
 * that control as text. MakeParameterWidget and ReadParameterValue switch on the same types and
 * must agree on the control class for each one, since reading casts to that class. Volume
 * parameters get a list drawn from the scene's two sets, whose entries may be shortened for
 * display while their value stays the full name.
 */
#include "filters/registry/ParameterWidgets.h"

#include "anatomy/scene/DataSynk.h"
#include "foundation/text/Color.h"
#include "gui/fonts/Font.h"
#include "gui/fonts/StartupFonts.h"
#include "gui/layouts/SingleChildLayouts.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ColorSwatches.h"
#include "gui/widgets/Slider.h"
#include "gui/widgets/TextBox.h"
#include "volume/set/VolumeTexture.h"

namespace {

constexpr int WidgetWidth = 250;

int LineHeight() { return DefaultFont ? DefaultFont->GetLineHeight() : 16; }

// The room for an entry's text: the box less its arrow and margins.
constexpr int TextRoom = WidgetWidth - 24;

int TextWidth(const String& text) {
    // Without a font (a run without a window) a character counts 8 wide.
    return DefaultFont ? DefaultFont->GetTextWidth(text) : int(text.size()) * 8;
}

// Numbers start at 1 for each set, and null volumes are skipped without using one up.
void AddNumbered(std::vector<DropDownItem>& items, const std::shared_ptr<VolumeTexture>& set) {
    if (!set) return;
    int number = 1;
    for (const VolumeTexture::VolumePointer& volume : set->GetVolumes()) {
        if (!volume) continue;
        const String prefix = String(number) + ") ";
        const String shown = NumberedItemText(prefix, volume->name, TextRoom, TextWidth);
        // The value is the bare volume name, which FindFilterInput can look up; the number and the
        // shortening serve display only. The full text goes along only when the shown one was cut,
        // and is empty otherwise.
        items.push_back({shown, volume->name, shown == prefix + volume->name ? String() : prefix + volume->name,
                         false});
        ++number;
    }
}

std::shared_ptr<DropDownBox> MakeDropDown(const String& widgetName, const std::vector<DropDownItem>& items,
                                          const String& selected) {
    auto box = std::make_shared<DropDownBox>(widgetName, 0, 0, WidgetWidth);
    for (const DropDownItem& item : items) box->AddItem(item);
    box->SelectValueIfPresent(selected, false);
    return box;
}

}  // namespace

String NumberedItemText(const String& prefix, const String& name, int room,
                        const std::function<int(const String&)>& widthOf) {
    const String whole = prefix + name;
    if (widthOf(whole) <= room) return whole;
    // Results are named after their input with the filters' suffixes
    // appended, so names differ at their ends: the number and the end show.
    const String ellipsis = "...";
    // Drops characters from the front of the name until the rest fits. With the prefix "2) ", 8
    // units per character and a room of 226, 28 characters fit: 3 of prefix, 3 of ellipsis and the
    // last 22 of the name. If nothing fits, keep reaches 0 and the prefix with the ellipsis is
    // returned even when wider than the room.
    std::size_t keep = name.size();
    while (keep > 0 && widthOf(prefix + ellipsis + name.substr(name.size() - keep)) > room) --keep;
    return prefix + ellipsis + name.substr(name.size() - keep);
}

// Main set entries come before the auxiliary set's; without a scene the list is empty.
std::vector<DropDownItem> VolumeItems() {
    std::vector<DropDownItem> items;
    if (const std::shared_ptr<DataSynk> synk = TheDataSynk.Get()) {
        AddNumbered(items, synk->GetVolumeTexture());
        AddNumbered(items, synk->GetAuxiliaryVolumeTexture());
    }
    return items;
}

// Returns the control that holds the value, then the one to place in the layout; they differ only
// for a colour. An unknown type gives an empty result, so callers must expect null pointers.
ParameterWidget MakeParameterWidget(const FilterParameter& parameter, const String& widgetName) {
    std::shared_ptr<Control> widget;
    std::shared_ptr<Control> placed;
    switch (parameter.type) {
    case FilterParameter::Slider: {
        auto slider = std::make_shared<Slider>(widgetName, 0, 0, WidgetWidth, LineHeight(), true);
        // The options are read by position, minimum then maximum, and a missing one counts as 0.
        const float minimum = parameter.options.size() > 0 ? parameter.options[0].ToFloat() : 0.0f;
        const float maximum = parameter.options.size() > 1 ? parameter.options[1].ToFloat() : 0.0f;
        const float value = parameter.defaultValue.ToFloat();
        // No variable is bound: ReadParameterValue asks the slider for its position instead. The
        // cast gives the null pointer its float type.
        slider->Bind(static_cast<float*>(nullptr), value, minimum, maximum);
        slider->SetValue(value);
        widget = slider;
        break;
    }
    case FilterParameter::Text: {
        auto box = std::make_shared<TextBox>(widgetName, 0, 0, WidgetWidth, false);
        box->SetText(parameter.defaultValue);
        widget = box;
        break;
    }
    case FilterParameter::CheckBox: {
        auto box = std::make_shared<CheckBox>(widgetName, 0, 0);
        // A default with any nonzero integer ticks the box, but reading back yields just "1" or
        // "0", so "5" returns as "1".
        SetCheckBoxSilently(box, parameter.defaultValue.ToInt() != 0);
        widget = box;
        break;
    }
    case FilterParameter::Choice: {
        std::vector<DropDownItem> items;
        for (const String& option : parameter.options) items.push_back({option, option, String(), false});
        widget = MakeDropDown(widgetName, items, parameter.defaultValue);
        break;
    }
    case FilterParameter::Volume:
        widget = MakeDropDown(widgetName, VolumeItems(), parameter.defaultValue);
        break;
    case FilterParameter::Colour: {
        const int side = LineHeight();
        widget = std::make_shared<ColorExample>(widgetName, 0, 0, side, side, Color::FromHex(parameter.defaultValue),
                                                parameter.description);
        // Only the placed control is the wrapper. The swatch itself stays in widget, because
        // ReadParameterValue casts that pointer to ColorExample.
        placed = std::make_shared<FixedSizeLayout>(widget);
        break;
    }
    default:
        return {};
    }
    widget->SetTooltip(parameter.description);
    return {widget, placed ? placed : widget};
}

// A null widget or one of another class fails the cast and ends in nullopt, which keeps "no value"
// apart from the empty string a text box may give.
std::optional<String> ReadParameterValue(const FilterParameter& parameter) {
    const std::shared_ptr<Control>& widget = parameter.widget;
    switch (parameter.type) {
    case FilterParameter::Slider:
        // "%f" writes six decimals, so a position of 0.25 reads back as "0.250000".
        if (const auto slider = std::dynamic_pointer_cast<Slider>(widget))
            return String::Format("%f", static_cast<double>(slider->GetPosition()));
        break;
    case FilterParameter::Text:
        if (const auto box = std::dynamic_pointer_cast<TextBox>(widget)) return box->GetText();
        break;
    case FilterParameter::CheckBox:
        if (const auto box = std::dynamic_pointer_cast<CheckBox>(widget)) return String(box->IsChecked() ? "1" : "0");
        break;
    case FilterParameter::Choice:
    case FilterParameter::Volume:
        if (const auto box = std::dynamic_pointer_cast<DropDownBox>(widget)) return box->GetSelectedValue();
        break;
    case FilterParameter::Colour:
        if (const auto square = std::dynamic_pointer_cast<ColorExample>(widget)) return square->color.load().ToHex();
        break;
    default:
        break;
    }
    return std::nullopt;
}
