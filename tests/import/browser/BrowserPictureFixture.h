/*
 * Draws the whole document into an offscreen screen and lets a test judge the result by its
 * pixels. Redraw binds the screen, updates the controls and paints them; Of then turns a control
 * into a window rectangle, which HasText and Pixels read back. The screen is made after the base
 * fixture is set up and dropped before it is torn down.
 */
#pragma once
// The browser's picture tests: the patient panel fixture drawn into a GUI
// screen of 1600 x 1000 as the frame draws the GUI, and read back.
#include <algorithm>
#include <memory>
#include <vector>

#include "gui/support/OffscreenScreen.h"
#include "import/browser/BrowserPanelFixture.h"
#include "import/studies/StudyRowSupport.h"
#include "support/GuiFixture.h"

namespace browsertest {

class PanelPicture : public PanelFixture {
protected:
    void SetUp() override {
        PanelFixture::SetUp();
        screen = std::make_unique<widgettest::OffscreenScreen>(1600, 1000);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        screen.reset();
        PanelFixture::TearDown();
    }
    void Redraw() {
        screen->Bind();
        doc->Update();
        Paint();
    }
    // The document drawn as the frame draws the GUI.
    void Paint() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        testsupport::BeginGuiDrawing();
        doc->Draw();
        glFinish();
    }
    struct Box {
        int x, y, w, h;
    };
    Box Of(const std::shared_ptr<Control>& target) {
        const auto [cx, cy] = studiestest::Middle(doc, target);
        return {cx - target->width / 2, cy - target->height / 2, target->width.load(), target->height.load()};
    }
    static bool HasText(const Box& b) {
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) {
                const testsupport::Rgba p = WindowPixel(x, y);
                // The darkest channel decides, so only near-white counts as text: 220, 210, 205
                // passes, while pure red with its two zero channels does not.
                if (std::min({p.r, p.g, p.b}) >= 200) return true;
            }
        return false;
    }
    static std::vector<testsupport::Rgba> Pixels(const Box& b) {
        // Row by row from the top left, so boxes of equal size can be compared element by element.
        std::vector<testsupport::Rgba> pixels;
        for (int y = b.y; y < b.y + b.h; ++y)
            for (int x = b.x; x < b.x + b.w; ++x) pixels.push_back(WindowPixel(x, y));
        return pixels;
    }

    std::unique_ptr<widgettest::OffscreenScreen> screen;
};

}  // namespace browsertest
