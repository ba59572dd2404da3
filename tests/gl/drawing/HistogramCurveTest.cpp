// Histogram curves and bars read back from the test window: heights, colours
// per channel, and the texture state the bars leave behind.
#include <gtest/gtest.h>

#include <memory>

#include "gl/drawing/DrawingTestSupport.h"
#include "gl/drawing/GuiTextureGuard.h"
#include "gl/drawing/HistogramCurve.h"
#include "gl/textures/TextureManager.h"
#include "gl/textures/TextureTestSupport.h"
#include "support/PngWriter.h"

using drawingtest::Integer;
using drawingtest::LitRows;
using drawingtest::Pixel;
using drawingtest::Rgb;
using drawingtest::RowCentre;

namespace {

// Starts each test from a black unit square and owns at most one colour ramp. The expected columns
// and rows below assume a window of 256 by 256 pixels.
class HistogramDraw : public ::testing::Test {
protected:
    void SetUp() override { drawingtest::UseUnitSquare(); }

    void TearDown() override {
        // Only tests that called Ramp hold a handle. It is given back before the named texture is
        // deallocated.
        if (ramp_) texturetest::Manager().Release(ramp_);
        TextureManager::Instance().Deallocate("HistogramDraw.Ramp");
    }

    // A one-row colour ramp, nearest filtering, one texel per bin.
    const TextureHandle& Ramp(const std::vector<Rgb>& colours) {
        EXPECT_EQ(texturetest::Manager().Allocate("HistogramDraw.Ramp", 2), TextureResult::Done);
        // The fixture keeps the handle, so the returned reference stays valid until the fixture
        // goes away or Ramp is called again.
        ramp_ = TextureManager::Instance().Get("HistogramDraw.Ramp");
        std::vector<std::uint8_t> texels;
        for (const Rgb& c : colours) texels.insert(texels.end(), {c[0], c[1], c[2], 255});
        // Nearest filtering and clamping keep neighbouring ramp colours from blending, so the
        // tests can compare colours exactly.
        EXPECT_EQ(ramp_->Upload2D(texels.data(), 4, int(colours.size()), 1, GL_UNSIGNED_BYTE, GL_RGBA, GL_RGBA8,
                                  GL_NEAREST, GL_CLAMP_TO_EDGE),
                  TextureResult::Done);
        return *ramp_;
    }

    // A histogram of `bins` bins whose channels are each constant.
    static Histogram Constant(std::size_t bins, HistogramBin value) { return Histogram(bins, value); }

private:
    std::unique_ptr<TextureHandle> ramp_;
};

constexpr Rgb Black{0, 0, 0};
constexpr Rgb White{255, 255, 255};

}  // namespace

TEST_F(HistogramDraw, CurveRunsAtTheBinValuesInTheCurrentColour) {
    // Bin i sits at x = i/4, so the four vertices fall on columns 0, 64, 128 and 192. Columns 32
    // and 160 are in the middle of the flat parts, and 220 lies past the last vertex.
    const Histogram h = {{RowCentre(40), 0, 0, 0}, {RowCentre(40), 0, 0, 0}, {RowCentre(100), 0, 0, 0}, {RowCentre(100), 0, 0, 0}};
    glColor3ub(255, 0, 0);
    HistogramCurve{&h, 1}.Draw();

    EXPECT_EQ(LitRows(32), std::vector<int>{40}) << "between bins 0 and 1";
    EXPECT_EQ(LitRows(160), std::vector<int>{100}) << "between bins 2 and 3";
    EXPECT_EQ(Pixel(32, 40), (Rgb{255, 0, 0}));
    EXPECT_TRUE(LitRows(220).empty()) << "the strip ends at the last bin, x = 3/4";
}

// All channels go into one strip, so the end of one curve is joined to the
// start of the next by a segment back across the plot.
TEST_F(HistogramDraw, CurveJoinsTheChannelsInOneStrip) {
    // The two bins sit on columns 0 and 128. The joining segment falls from row 192 at column 0 to
    // row 64 at column 128, so a quarter of the way along, at column 32, it is at 192 - 32 = 160.
    const Histogram h = Constant(2, {RowCentre(64), RowCentre(192), 0, 0});
    HistogramCurve{&h, 2}.Draw();

    const std::vector<int> rows = LitRows(32);
    ASSERT_EQ(rows.size(), 3u) << "first curve, joining segment, second curve";
    EXPECT_EQ(rows[0], 64);
    // The sloped segment may round to a neighbouring row, unlike the two flat curves.
    EXPECT_NEAR(rows[1], 160, 1) << "the segment from (1/2, first) back to (0, second)";
    EXPECT_EQ(rows[2], 192);
}

TEST_F(HistogramDraw, NothingIsDrawnWithoutBinsOrChannels) {
    const Histogram empty;
    const Histogram one = Constant(2, {0.5f, 0.5f, 0.5f, 0.5f});
    // Each way of drawing is tried once without bins and once without channels. One shared
    // read-back at the end is enough because nothing may be lit by any of them.
    HistogramCurve{&empty, 1}.Draw();
    HistogramCurve{&one, 0}.Draw();
    const TextureHandle& ramp = Ramp({White, White});
    HistogramCurve{&empty, 1}.DrawBars(ramp);
    HistogramCurve{&one, 0}.DrawBars(ramp);
    for (int column : {0, 32, 64, 128}) EXPECT_TRUE(LitRows(column).empty()) << "column " << column;
}

TEST_F(HistogramDraw, OneChannelBarsTakeTheRampColourAtTheirBin) {
    const std::vector<Rgb> colours = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
    const Histogram h = Constant(4, {0.5f, 0, 0, 0});
    HistogramCurve{&h, 1}.DrawBars(Ramp(colours));

    for (int bin = 0; bin < 4; ++bin) {
        // Bars are thin lines at x = bin/4, so they light columns 0, 64, 128 and 192 and leave the
        // columns halfway between black.
        const int column = bin * 64;
        EXPECT_EQ(Pixel(column, 60), colours[std::size_t(bin)]) << "bin " << bin;
        EXPECT_EQ(Pixel(column, 200), Black) << "above bin " << bin;
        EXPECT_EQ(Pixel(column + 32, 60), Black) << "between bars";
    }
    // Row 127 has its centre at 127.5/256, just under 0.5, and row 128 has its centre just above.
    EXPECT_EQ(LitRows(64).back(), 127) << "the bar reaches y = 0.5";
}

// Red, green and blue bars of heights 3/4, 1/2 and 1/4: the first two write
// only their own colour, the last writes all three.
TEST_F(HistogramDraw, BarsWriteOneColourPerChannelAndTheLastInAll) {
    // The bars end at rows 192, 128 and 64, so the rows read below, 32, 96, 160 and 224, each lie
    // in the middle of one band.
    const Histogram h = Constant(4, {0.75f, 0.5f, 0.25f, 0});
    HistogramCurve{&h, 3}.DrawBars(Ramp({White, White, White, White}));

    const int width = drawingtest::WindowWidth(), height = drawingtest::WindowHeight();
    testsupport::SaveReadBackPng(testsupport::PicturePath("HistogramBars.png"), width, height,
                                 testsupport::ReadPixelsRGBA(0, 0, width, height));
    EXPECT_EQ(Pixel(64, 32), White) << "below every bar";
    // The green bar adds its component to the red already there. That gives yellow only if the
    // colour mask protects red while green is drawn.
    EXPECT_EQ(Pixel(64, 96), (Rgb{255, 255, 0})) << "red and green bars";
    EXPECT_EQ(Pixel(64, 160), (Rgb{255, 0, 0})) << "red bar only";
    EXPECT_EQ(Pixel(64, 224), Black);
}

TEST_F(HistogramDraw, BarsLeaveTexturingMaskAndBindingAsTheyFoundThem) {
    const Histogram h = Constant(4, {0.5f, 0.5f, 0, 0});
    const TextureHandle& ramp = Ramp({White, White});
    // Taken after the ramp is set up, so the later comparison measures only what DrawBars pushes
    // and pops.
    const GLint attributeDepth = Integer(GL_ATTRIB_STACK_DEPTH);
    ASSERT_EQ(GuiTextureGuard::Depth(), 0);

    HistogramCurve{&h, 2}.DrawBars(ramp);
    EXPECT_EQ(GuiTextureGuard::Depth(), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(Integer(GL_TEXTURE_BINDING_2D), 0);
    EXPECT_EQ(Integer(GL_ATTRIB_STACK_DEPTH), attributeDepth);
    GLboolean mask[4];
    // A mask left at one component would silently drop colours from whatever is drawn next.
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && mask[3]);

    // Inside an outer texture use, texturing stays on for the caller.
    GuiTextureGuard::Acquire();
    // DrawBars now runs as the inner use, so its own release must bring the depth back to 1 and
    // not to 0.
    HistogramCurve{&h, 2}.DrawBars(ramp);
    EXPECT_EQ(GuiTextureGuard::Depth(), 1);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    // Acquire and Release must pair up by hand here. The depth is shared by all users, so an extra
    // use would leave texturing on in later tests.
    GuiTextureGuard::Release();
    EXPECT_EQ(GuiTextureGuard::Depth(), 0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GuiTextureGuard, OnlyTheOutermostUseSwitchesTexturing) {
    testsupport::TestWindow();
    // Starts with texturing off, so that the enabled state seen below can only come from the
    // guard.
    glDisable(GL_TEXTURE_2D);
    {
        // The guards release at the closing braces, the inner one first, which takes the depth
        // from 2 to 1 and then to 0.
        GuiTextureGuard outer;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
        {
            GuiTextureGuard inner;
            EXPECT_EQ(GuiTextureGuard::Depth(), 2);
        }
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << "the inner release leaves texturing on";
        EXPECT_EQ(GuiTextureGuard::Depth(), 1);
    }
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GuiTextureGuard::Depth(), 0);
}
