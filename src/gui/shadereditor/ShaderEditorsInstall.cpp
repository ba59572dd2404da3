#include "gui/shadereditor/ShaderEditorsInstall.h"

#include <algorithm>

#include "gui/root/HeadControl.h"
#include "gui/shadereditor/ComputeShaderEditorForm.h"
#include "gui/shadereditor/ShaderEditorForm.h"

namespace {

// The editors' rows among the root's standard forms.
constexpr int ShaderEditorPlace = 7;
constexpr int ComputeShaderEditorPlace = 8;

constexpr int EditorWidth = 600;
constexpr int EditorMargin = 10;

// A form grows around a row wider than it was made: moved left as far as
// that takes, so it ends the margin inside the GUI's right edge, but never
// past the left edge.
void KeepRightEdgeInside(Control& form, int guiWidth) {
    const int rightmost = guiWidth - form.GetWidth() - EditorMargin;
    form.SetLeft(std::max(0, std::min(form.GetLeft(), rightmost)));
}

}  // namespace

void InstallShaderEditorForms() {
    HeadControl::RegisterStandardForm(ShaderEditorPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        auto form = std::make_shared<ShaderEditorForm>("ShaderEditorForm", EditorMargin,
                                                       guiWidth - EditorWidth - EditorMargin, EditorWidth,
                                                       guiHeight - 2 * EditorMargin);
        KeepRightEdgeInside(*form, guiWidth);
        TheShaderEditorForm = form;
        return form;
    });
    HeadControl::RegisterStandardForm(ComputeShaderEditorPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        auto form = std::make_shared<ComputeShaderEditorForm>("ComputeShaderEditorForm", EditorMargin, EditorMargin,
                                                              EditorWidth, guiHeight - 2 * EditorMargin);
        KeepRightEdgeInside(*form, guiWidth);
        TheComputeShaderEditorForm = form;
        return form;
    });
}
