#pragma once
// The fixture of widget tests that read back what was drawn: blending as
// the GUI draws, the stand-in root redrawn on a cleared window, and checks
// at the end that every matrix push was popped and GL reported no error.
// With the helpers these tests share to compare pixels.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "gl/window/GLState.h"
#include "gui/controls/TreeState.h"
#include "gui/support/WidgetFixture.h"

namespace widgettest {

using testsupport::Rgba;

inline ::testing::AssertionResult IsColour(const Rgba& actual, int r, int g, int b) {
    if (actual.r == r && actual.g == g && actual.b == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << int(actual.r) << ", " << int(actual.g) << ", " << int(actual.b)
                                         << ") instead of (" << r << ", " << g << ", " << b << ")";
}

inline bool Same(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class WidgetDrawFixture : public WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        pushes_ = GL::MatrixPushCount;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override {
        glDisable(GL_BLEND);
        SetCurrentMouseEvent(MouseEventArgs());
        EXPECT_EQ(GL::MatrixPushCount, pushes_) << "every push popped";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        WidgetFixture::TearDown();
    }
    void Redraw() {
        glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        root->DrawGui();
    }
    // The pixels of one window row from x0 to x1 (exclusive).
    static std::vector<Rgba> Row(int y, int x0, int x1) {
        std::vector<Rgba> row;
        for (int x = x0; x < x1; ++x) row.push_back(WindowPixel(x, y));
        return row;
    }
    // The first and last column, counted from x0, of near-white (text)
    // pixels in the window rectangle; (-1, -1) when there is none.
    static std::pair<int, int> TextColumns(int x0, int y0, int width, int height) {
        int first = -1, last = -1;
        for (int y = y0; y < y0 + height; ++y) {
            for (int x = x0; x < x0 + width; ++x) {
                const Rgba p = WindowPixel(x, y);
                if (std::min({p.r, p.g, p.b}) < 200) continue;
                if (first < 0 || x - x0 < first) first = x - x0;
                last = std::max(last, x - x0);
            }
        }
        return {first, last};
    }
    // The left button held or not with the mouse at (x, y) over `control`.
    static void HoldOver(const Control::ControlPtr& control, double x, double y, bool held) {
        MouseEventArgs e(x, y, 0);
        e.leftButton = held;
        SetCurrentMouseEvent(e);
        Control::SetMouseOver(control);
    }

private:
    std::int32_t pushes_ = 0;
};

}  // namespace widgettest
