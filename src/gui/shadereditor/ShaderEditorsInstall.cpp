#include "gui/shadereditor/ShaderEditorsInstall.h"

#include "gui/root/HeadControl.h"
#include "gui/shadereditor/ComputeShaderEditorForm.h"
#include "gui/shadereditor/ShaderEditorForm.h"

namespace {

// The editors' rows among the root's standard forms.
constexpr int ShaderEditorPlace = 7;
constexpr int ComputeShaderEditorPlace = 8;

constexpr int EditorWidth = 600;
constexpr int EditorMargin = 10;

}  // namespace

void InstallShaderEditorForms() {
    HeadControl::RegisterStandardForm(ShaderEditorPlace, [](int guiWidth, int guiHeight) -> Control::ControlPtr {
        auto form = std::make_shared<ShaderEditorForm>("ShaderEditorForm", EditorMargin,
                                                       guiWidth - EditorWidth - EditorMargin, EditorWidth,
                                                       guiHeight - 2 * EditorMargin);
        TheShaderEditorForm = form;
        return form;
    });
    HeadControl::RegisterStandardForm(ComputeShaderEditorPlace, [](int, int guiHeight) -> Control::ControlPtr {
        auto form = std::make_shared<ComputeShaderEditorForm>("ComputeShaderEditorForm", EditorMargin, EditorMargin,
                                                              EditorWidth, guiHeight - 2 * EditorMargin);
        TheComputeShaderEditorForm = form;
        return form;
    });
}
