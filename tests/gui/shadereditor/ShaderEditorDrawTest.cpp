// The shown catalogue editor, read back: the checked stage's toggle alone
// has the green caption, and the chosen entry's source is drawn in the
// text box; the form, made as the root makes it, lies wholly inside the
// GUI. The form is larger than the test window, so it is drawn into an
// offscreen GUI screen. Saves a PNG.
#include <gtest/gtest.h>

#include <memory>

#include "gl/shaders/ShaderManager.h"
#include "gui/scrolling/ScrollingControl.h"
#include "gui/root/HeadControl.h"
#include "gui/shadereditor/ComputeShaderEditorForm.h"
#include "gui/shadereditor/ShaderEditorForm.h"
#include "gui/shadereditor/ShaderEditorsInstall.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/DropDownBox.h"
#include "gui/widgets/TextBox.h"
#include "gui/widgets/ToggleButtons.h"

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 800;

class ShaderEditorDraw : public widgettest::WidgetDrawFixture {
protected:
    void TearDown() override {
        ShaderManager::SetCurrent(nullptr);
        WidgetDrawFixture::TearDown();
    }

    // Pixels of the rectangle (form frame) whose colour is the one given.
    int CountColour(const Control& form, const Control& part, int r, int g, int b) const {
        int count = 0;
        for (int y = 0; y < int(part.height); ++y)
            for (int x = 0; x < int(part.width); ++x) {
                const testsupport::Rgba p = WindowPixel(form.left + part.left + x, form.top + part.top + y);
                if (p.r == r && p.g == g && p.b == b) ++count;
            }
        return count;
    }
};

}  // namespace

TEST_F(ShaderEditorDraw, CheckedToggleAloneIsGreenAndTheChosenStageIsDrawnInTheBox) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    auto catalogue = std::make_shared<ShaderManager>();
    ASSERT_TRUE(ShaderManager::ParseDocument(
        *catalogue, "<Shader Name=\"Lines\"><Vert><![CDATA[void vertexStage() {}\nint second;]]></Vert>"
                    "<Frag><![CDATA[void f() {}]]></Frag></Shader>"));
    ShaderManager::SetCurrent(catalogue);

    // Made as the root makes it on a GUI of this size.
    InstallShaderEditorForms();
    const auto made = HeadControl::RegisteredStandardForms().at(7)(ScreenWidth, ScreenHeight);
    HeadControl::RegisterStandardForm(7, nullptr);
    HeadControl::RegisterStandardForm(8, nullptr);
    TheShaderEditorForm.reset();
    TheComputeShaderEditorForm.reset();
    const auto form = std::dynamic_pointer_cast<ShaderEditorForm>(made);
    ASSERT_TRUE(form);
    root->AddChild(form);
    form->Show(true);
    form->Update();
    form->shaderDropdown->SelectValue("0", true);
    form->vertexToggle->Check(true);
    Redraw();
    SaveWindowPng("shader-editor.png");

    // The whole frame, with the close box at its top right and Apply at
    // the row's end, lies inside the GUI.
    EXPECT_GE(int(form->left), 0);
    EXPECT_LE(form->left + form->width, ScreenWidth - 10);
    EXPECT_LE(form->top + form->height, ScreenHeight - 10);
    ASSERT_TRUE(form->closeBox);
    EXPECT_LE(form->left + form->closeBox->left + form->closeBox->width, ScreenWidth - 10);
    EXPECT_LE(form->left + form->applyButton->left + form->applyButton->width, ScreenWidth - 10);
    // The frame's right edge is drawn: the last column of the form is not
    // the black beyond it.
    int frameRows = 0;
    for (int y = form->top + 40; y < form->top + form->height - 40; y += 20) {
        const testsupport::Rgba edge = WindowPixel(form->left + form->width - 2, y);
        frameRows += (edge.r || edge.g || edge.b) ? 1 : 0;
    }
    EXPECT_GT(frameRows, 10) << "the frame's right edge on the screen";

    ASSERT_EQ(form->editorTextbox->GetText(), catalogue->Entries()[0]->vertexSource);
    EXPECT_GT(CountColour(*form, *form->vertexToggle, 0, 255, 0), 10) << "its caption";
    EXPECT_EQ(CountColour(*form, *form->fragmentToggle, 0, 255, 0), 0);
    EXPECT_EQ(CountColour(*form, *form->geometryToggle, 0, 255, 0), 0);

    // The box lies in the scrolling view; its text is white.
    const Control& view = *form->scrollEditor;
    const int withText = CountColour(*form, view, 255, 255, 255);
    form->editorTextbox->SetText("");
    Redraw();
    const int withoutText = CountColour(*form, view, 255, 255, 255);
    EXPECT_GT(withText, withoutText + 50) << "the source's glyphs";
}
