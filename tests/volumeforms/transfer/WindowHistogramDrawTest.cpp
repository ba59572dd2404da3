// What the editor draws, read back from the window: frame and background,
// histogram bars coloured by the table, the window ramp and markers, the
// thresholds and the hovered point. Each test saves its picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "gl/view/Viewport.h"
#include "support/GLTestWindow.h"
#include "support/GuiFixture.h"
#include "support/PngWriter.h"
#include "volumeforms/support/EditorFixture.h"

using editortest::EditorFixture;
using testsupport::Rgba;

namespace {

// Alpha is left out of the comparison, so a test colour matches whatever alpha the window's buffer
// hands back.
bool Same(const Rgba& a, const Rgba& b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

std::string Text(const Rgba& c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// DrawEditor fills pixels, and Pixel, At and Near only read that copy, so a test draws before it
// reads and draws again after each change it wants to see.
class WindowHistogramDrawing : public EditorFixture {
protected:
    // The editor on the 256 x 256 test window: 200 x 100 at (28, 28).
    static constexpr int L = 28, T = 28, W = 200, H = 100;

    void SetUp() override {
        EditorFixture::SetUp();
        platform::GLWindow& window = testsupport::TestWindow();
        GL::ResizeWindow(window.Width(), window.Height());
        doc->SetBounds(0, 0, window.Width(), window.Height());
        editor->SetBounds(T, L, W, H);
        Control::SetMouseOver(nullptr);
        volume->lowerThreshold = 0.3f;
        volume->upperThreshold = 0.6f;
        Tf().SetWindowMinimum(0.2f);
        Tf().SetWindowMaximum(0.8f);
    }

    // The waiting render tasks run first, so a table rebuild that is still queued reaches this
    // picture. glFinish completes the drawing before the pixels are read, and each call replaces
    // the previous readback.
    void DrawEditor(const std::string& picture) {
        RenderTaskQueue::RunAll();
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        testsupport::BeginGuiDrawing();
        editor->Draw();
        glFinish();
        pixels = testsupport::ReadPixelsRGBA(0, 0, GL::WindowWidth, GL::WindowHeight);
        testsupport::SaveReadBackPng(testsupport::PicturePath(picture + ".png"), GL::WindowWidth, GL::WindowHeight,
                                     pixels);
    }
    // Window pixel (x, y), y counted down from the top.
    Rgba Pixel(int x, int y) const {
        // The readback starts with the bottom row, so y is turned over: in a window 256 high, y =
        // 0 reads row 255. Each pixel takes four bytes.
        const std::size_t i = (std::size_t(GL::WindowHeight - 1 - y) * std::size_t(GL::WindowWidth) + std::size_t(x)) * 4;
        return Rgba{pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }
    // The pixel at editor position (u, v).
    Rgba At(float u, float v) const { return Pixel(L + int(u * W), T + int((1.0f - v) * H)); }
    // Whether the colour shows within the radius of editor position (u, v).
    bool Near(float u, float v, Rgba colour, int radius = 2) const {
        const int x = L + int(u * W), y = T + int((1.0f - v) * H);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (Same(Pixel(x + dx, y + dy), colour)) return true;
        return false;
    }

    std::vector<std::uint8_t> pixels;
};

const Rgba kBorder{0, 0, 250, 255};
const Rgba kBackground{204, 204, 255, 255};
const Rgba kGreen{0, 255, 0, 255};

}  // namespace

TEST_F(WindowHistogramDrawing, WithoutAVolumeOnlyTheFrameIsDrawn) {
    synk->GetVolumeTexture()->SetSelectedIndex(-1);
    DrawEditor("editor-frame-only");
    EXPECT_TRUE(Same(Pixel(L + W / 2, T), kBorder)) << Text(Pixel(L + W / 2, T));
    EXPECT_TRUE(Same(Pixel(L + W / 2, T + H - 1), kBorder)) << Text(Pixel(L + W / 2, T + H - 1));
    // The columns include 0.2, 0.3 and 0.6, where SetUp puts the window minimum and the two
    // thresholds, so plain background there also shows that no marker was drawn.
    for (const float u : {0.05f, 0.2f, 0.3f, 0.5f, 0.6f, 0.95f})
        for (const float v : {0.1f, 0.5f, 0.9f})
            EXPECT_TRUE(Same(At(u, v), kBackground)) << u << " " << v << ": " << Text(At(u, v));
    EXPECT_TRUE(Same(Pixel(L - 2, T + H / 2), Rgba{0, 0, 0, 255})) << Text(Pixel(L - 2, T + H / 2));
}

TEST_F(WindowHistogramDrawing, BarsTakeTheTableColourAtTheirIntensity) {
    // The points are set past the editor's handlers, so the test rebuilds the table itself before
    // drawing.
    Tf().SetPresets({{0.0f, 1.0f, Color(255, 0, 0)}, {1.0f, 1.0f, Color(0, 0, 255)}});
    volume->UpdateTransferFunction();
    DrawEditor("editor-red-to-blue");
    // A straight mix from red to blue has about 242 red and 13 blue at 0.05, so the bounds of 200
    // and 40 leave room for rounding.
    const Rgba low = At(0.05f, 0.4f), high = At(0.95f, 0.4f);
    EXPECT_GT(low.r, 200);
    EXPECT_LT(low.b, 40);
    EXPECT_GT(high.b, 200);
    EXPECT_LT(high.r, 40);
    // Above the bars (0.8) the background.
    EXPECT_TRUE(Same(At(0.45f, 0.9f), kBackground)) << Text(At(0.45f, 0.9f));
}

TEST_F(WindowHistogramDrawing, TheWindowShowsInGreenOnlyWithFewerThanTwoPoints) {
    DrawEditor("editor-window-no-points");
    // At height 0.9 the ramp stands at u = 0.2 + 0.9 * 0.6 = 0.74, 12 pixels left of 0.8 and out
    // of the search radius, so the green found here belongs to the upright markers.
    EXPECT_TRUE(Near(0.2f, 0.9f, kGreen));
    EXPECT_TRUE(Near(0.8f, 0.9f, kGreen));
    EXPECT_TRUE(Near(0.5f, 0.5f, kGreen));  // the ramp from (0.2, 0) to (0.8, 1)

    // The window bounds stay as they were, so the second point is what takes the green away. Both
    // points lie low, at 0.05, clear of the height searched below.
    Tf().SetPresets({{0.1f, 0.05f, Color(255, 0, 0)}, {0.9f, 0.05f, Color(0, 0, 255)}});
    DrawEditor("editor-window-two-points");
    EXPECT_FALSE(Near(0.2f, 0.9f, kGreen));
    EXPECT_FALSE(Near(0.8f, 0.9f, kGreen));
}

TEST_F(WindowHistogramDrawing, ThresholdsAndTheHoveredPointHaveTheirColours) {
    const PresetId hovered = Tf().AddPreset({0.45f, 0.9f, Color(255, 0, 0)});
    Tf().AddPreset({0.7f, 0.9f, Color(0, 0, 255)});
    DrawEditor("editor-not-hovered");
    EXPECT_TRUE(Near(0.3f, 0.95f, Rgba{255, 128, 0, 255}));
    EXPECT_TRUE(Near(0.6f, 0.95f, Rgba{192, 0, 192, 255}));
    // The highlight colour must be missing before the pointer moves, or finding it later would
    // prove nothing about hovering.
    EXPECT_FALSE(Near(0.45f, 0.9f, Rgba{128, 128, 255, 255}, 5));

    MouseEventArgs e(L + 0.45 * W, T + 0.1 * H, 0.0);
    editor->OnMouseMove(e);
    ASSERT_EQ(editor->GetHoveredPoint(), hovered);
    DrawEditor("editor-hovered");
    EXPECT_TRUE(Near(0.45f, 0.9f, Rgba{128, 128, 255, 255}, 5));
    // The other point has the same height and is drawn in the same picture, so this shows that the
    // highlight belongs to the hovered point alone.
    EXPECT_FALSE(Near(0.7f, 0.9f, Rgba{128, 128, 255, 255}, 5));
}
