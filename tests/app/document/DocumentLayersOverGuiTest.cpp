// The caption and the hover label lie over the GUI. The frame draws them
// before the composite of the GUI outside their areas, which waits for
// whether the tree drew anything; the picture is the one of drawing them
// after the whole composite, pixel for pixel, whether a form lies under
// them or none is shown. Read back from the window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "app/document/DocumentSceneFixture.h"
#include "foundation/time/Clock.h"
#include "gl/view/Viewport.h"
#include "gl/window/WindowState.h"
#include "gui/controls/TreeState.h"
#include "gui/fonts/StartupFonts.h"
#include "support/GLTestWindow.h"
#include "volume/elements/HighlightText.h"

using documenttest::DocumentScene;

namespace {

struct LayerCase {
    const char* name;
    bool formShown;
    bool hoverLabel;
};

void PrintTo(const LayerCase& c, std::ostream* out) { *out << c.name; }

class LayersOverGui : public DocumentScene, public testing::WithParamInterface<LayerCase> {
protected:
    void TearDown() override {
        SetCurrentMouseEvent(MouseEventArgs());
        ShowHoverLabel = true;
        HeadControl::ReleaseGuiFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        DocumentScene::TearDown();
    }

    static void ClearWindow() {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDrawBuffer(GL_BACK);
        glClearColor(40 / 255.0f, 120 / 255.0f, 60 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        GL::SelectViewportCell(GL::PackCell(0, 0));
        GL::ApplyCellViewport();
    }

    static std::vector<std::uint8_t> Window() {
        glFinish();
        glReadBuffer(GL_BACK);
        return testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
    }

    // The GUI alone, composited whole over a cleared window.
    void DrawTheWholeComposite() {
        ClearWindow();
        document->CreateGuiFramebuffer();
        document->HeadControl::Draw();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        document->DrawGuiFramebuffer();
    }

    // The GUI composited whole, then the hover label and the caption.
    std::vector<std::uint8_t> DrawnAfterTheWholeComposite() {
        DrawTheWholeComposite();
        document->DrawHoverLabel();
        document->DrawCaption();
        return Window();
    }

    std::vector<std::uint8_t> DrawnByTheFrame() {
        ClearWindow();
        document->Draw();
        return Window();
    }
};

// Pixels that differ, and the first of them.
std::string Differences(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) return "sizes differ";
    int count = 0;
    std::string first;
    for (std::size_t i = 0; i + 3 < a.size(); i += 4) {
        if (a[i] == b[i] && a[i + 1] == b[i + 1] && a[i + 2] == b[i + 2]) continue;
        if (count++ == 0) {
            const std::size_t pixel = i / 4;
            first = " first at (" + std::to_string(pixel % std::size_t(GL::WindowWidth)) + ", " +
                    std::to_string(pixel / std::size_t(GL::WindowWidth)) + " up)";
        }
    }
    return std::to_string(count) + " pixels differ" + first;
}

// Pixels of the caption's band (rows 5 to 27 above the cell's bottom) that
// are neither the window's colour nor the form's: the caption's ink.
int InkInCaptionBand(const std::vector<std::uint8_t>& window, const std::vector<std::uint8_t>& withoutLayers) {
    int ink = 0;
    const int firstRow = GL::WindowHeight - GL::CellHeight + 5;
    for (int row = firstRow; row < firstRow + 22; ++row)
        for (int x = 5; x < 200; ++x) {
            const std::size_t i = (std::size_t(row) * std::size_t(GL::WindowWidth) + std::size_t(x)) * 4;
            if (window[i] != withoutLayers[i] || window[i + 1] != withoutLayers[i + 1]) ++ink;
        }
    return ink;
}

}  // namespace

TEST_P(LayersOverGui, TheFrameDrawsThePictureOfLayersAfterTheWholeComposite) {
    ASSERT_TRUE(DefaultFont) << "the caption is drawn with the program's font";
    const LayerCase c = GetParam();
    ManualClock clock(10000);
    // A fresh screenshot lengthens the caption by its suffix.
    ++GL::ScreenshotCounter;
    // A translucent form under the caption's left part and the label's.
    auto form = std::make_shared<Control>("Under", 0, 0, 60, GL::ScaledCellHeight.load());
    form->drawBackground = true;
    form->backgroundColor = Color(200, 30, 30, 160);
    form->hidden = !c.formShown;
    document->AddChild(form);
    if (c.hoverLabel) {
        AddSynk(false);
        document->SceneInput = true;
        SetCurrentMouseEvent(MouseEventArgs(30, 200, 0));
    }
    document->HoverLabel = c.hoverLabel ? "1)\tLeft lung\n2)\tRight lung" : "";

    // Each way drawn twice: the second frame finds the framebuffer the
    // first left, as frames in a row do.
    DrawnAfterTheWholeComposite();
    const std::vector<std::uint8_t> expected = DrawnAfterTheWholeComposite();
    SaveWindowPng(std::string("document-layers-after-composite-") + c.name + ".png");
    DrawnByTheFrame();
    const std::vector<std::uint8_t> drawn = DrawnByTheFrame();
    SaveWindowPng(std::string("document-layers-by-frame-") + c.name + ".png");
    EXPECT_EQ(Differences(drawn, expected), "0 pixels differ");

    // Not a picture without its layers: the caption shows in both.
    document->HoverLabel = "";
    DrawTheWholeComposite();
    const std::vector<std::uint8_t> bare = Window();
    EXPECT_GT(InkInCaptionBand(drawn, bare), 50);
}

INSTANTIATE_TEST_SUITE_P(Cases, LayersOverGui,
                         testing::Values(LayerCase{"NothingShown", false, false},
                                         LayerCase{"FormUnderTheCaption", true, false},
                                         LayerCase{"FormUnderCaptionAndHoverLabel", true, true},
                                         LayerCase{"HoverLabelWithoutForm", false, true}),
                         [](const testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });
