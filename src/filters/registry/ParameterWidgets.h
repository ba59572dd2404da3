#pragma once
// The value widget of each parameter type and the value text read back from
// it, as the filter form builds and the filter task reads them:
//   1 slider    horizontal Slider over [options[0], options[1]] at the
//               default; the text is the handle's fraction of the range,
//               printf "%f" (not the value)
//   2 text      TextBox with the default; the text as typed
//   3 check box checked when the default parses to a non-zero integer;
//               "1" or "0"
//   4 choice    DropDownBox of the options, the default selected when it is
//               one of them; the selected value, "" for none
//   5 volume    DropDownBox of the main set's volumes, then the grid set's,
//               each numbered from 1 within its own set ("1) CT"); a text
//               too long for the box shows the number and the name's end,
//               the whole text as the entry's tooltip
//   6 colour    ColorExample square of Color::FromHex(default); the colour's
//               eight upper-case hexadecimal digits, alpha last
// Other codes have no widget and no value.
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "filters/registry/FilterInterface.h"
#include "gui/widgets/DropDownBox.h"

class Control;

// The widget named widgetName, carrying the description as tooltip; null
// for an unknown type code. The colour square comes inside its
// FixedSizeLayout, which the caller places (`placed`); for the other types
// placed is the widget itself.
struct ParameterWidget {
    std::shared_ptr<Control> widget;
    std::shared_ptr<Control> placed;
};
ParameterWidget MakeParameterWidget(const FilterParameter& parameter, const String& widgetName);

// The value text of the parameter's current widget; nothing for an unknown
// type or a parameter without a widget of its type.
std::optional<String> ReadParameterValue(const FilterParameter& parameter);

// The volume parameter's items: the scene controller's main set, then its
// grid set, each numbered from 1; empty without a scene controller.
std::vector<DropDownItem> VolumeItems();

// prefix + name when it is at most room wide (widthOf measures); otherwise
// prefix + "..." + the longest end of the name that fits.
String NumberedItemText(const String& prefix, const String& name, int room,
                        const std::function<int(const String&)>& widthOf);
