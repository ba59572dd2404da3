// The texel under the mouse: which texel a mouse position picks, and the
// tooltip that shows it for colour, integer and depth formats.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "gui/textureviewer/TexelReadout.h"
#include "gui/textureviewer/ViewerFixture.h"

namespace {

// Checks texel picking in two stages. A table of positions goes straight to TexelUnderMouse, then
// real textures are shown in viewers, the mouse is placed, a frame is drawn and the tooltip text
// is compared. The drawn tests read the tooltip only after a redraw.
struct PositionCase {
    const char* name;
    float x, y;
    int column, row;
};

class TexelTooltip : public viewertest::ViewerFixture {};

}  // namespace

TEST(TexelUnderMouse, PicksTheTexelFromTheTopLeftWithRowsCountedFromTheBottom) {
    // A 5 x 3 texture drawn as a 100 x 60 picture.
    const PositionCase cases[] = {
        {"top left", 0, 0, 0, 2},          {"bottom right", 100, 60, 4, 0}, {"middle", 50, 30, 2, 1},
        {"left of the picture", -40, 30, 0, 1}, {"below the picture", 99, 500, 3, 0},
    };
    for (const PositionCase& c : cases) {
        const TexelPosition texel = TexelUnderMouse(c.x, c.y, 100, 60, 5, 3);
        EXPECT_EQ(texel.column, c.column) << c.name;
        EXPECT_EQ(texel.row, c.row) << c.name;
    }
}

TEST_F(TexelTooltip, ShowsTheTexelUnderTheMouseInTheFormatsOwnKind) {
    // 2 x 2 of each; the mouse at the top right corner picks column 1, row 1.
    const std::vector<viewertest::Rgba> colours = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {255, 128, 0, 255}};
    // Column 1, row 1 is element 1 * 2 + 1 = 3, so only the last value is nonzero and a wrong pick
    // shows zeros.
    const std::vector<std::int32_t> integers = {0, 0, 0, -5};
    const std::vector<float> depths = {0, 0, 0, 0.25f};
    struct Case {
        const char* name;
        GLuint texture;
        const char* tooltip;
    };
    const Case cases[] = {
        {"colour", MakeRgbaTexture(2, 2, colours), "(1.000000, 0.501961, 0.000000, 1.000000)"},
        {"integer", MakeTexture(GL_R32I, 2, 2, GL_RED_INTEGER, GL_INT, integers.data()), "(-5, 0, 0, 0)"},
        {"depth", MakeTexture(GL_DEPTH_COMPONENT32F, 2, 2, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data()),
         "(0.250000, 0.000000, 0.000000, 0.000000)"},
    };
    for (const Case& c : cases) {
        const auto viewer = AddViewer(c.texture, 10, 10, 64, 64);
        MouseOver(viewer, 64, 0);
        Redraw();
        EXPECT_EQ(viewer->GetTooltip(), c.tooltip) << c.name;
        // Each viewer takes the same rectangle, so the old one goes before the next is added.
        root->RemoveChild(viewer);
    }
}

TEST_F(TexelTooltip, StaysWhenTheMouseLeaves) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{255, 0, 0, 255}});
    const auto viewer = AddViewer(texture, 10, 10, 64, 64);
    MouseOver(viewer, 10, 10);
    Redraw();
    // The second redraw runs with no control under the mouse and must leave the earlier text in
    // place.
    Control::SetMouseOver(nullptr);
    Redraw();
    EXPECT_EQ(viewer->GetTooltip(), "(1.000000, 0.000000, 0.000000, 1.000000)");
}
