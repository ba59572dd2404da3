/*
 * Joins a swatch click to the shared colour form, and the picked colour to the live lighting and
 * then to the matching text box.
 */
#include "volumeforms/lighting/LightColorPicker.h"

#include <memory>

#include "gui/colour/ColorForm.h"
#include "gui/widgets/TextBox.h"
#include "volumeforms/lighting/LightingForm.h"
#include "volumeforms/shared/VolumeFormSlots.h"

void OpenLightColorPicker(LightColor kind, int light) {
    const std::shared_ptr<ColorForm> form = TheColorForm;
    if (!form) return;
    Color* variable = SwatchColorVariable(kind, ToColor(ReadLightColor(kind, light)));
    form->Open(variable, [kind, light](Color picked) {
        WriteLightColor(kind, light, picked);
        // Looked up at the pick and not at the click, as the lighting form may have gone in
        // between; the colour is stored either way.
        const std::shared_ptr<LightingForm> lighting = ActiveLightingForm.Get();
        if (!lighting) return;
        if (const std::shared_ptr<TextBox> box = lighting->ColorTextBox(kind, light))
            box->edit(box, ToRgbText(picked));
    });
}
