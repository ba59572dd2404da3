// What the two histogram controls draw, read back from the window: the
// one-dimensional control draws the first channel only, an empty histogram
// draws no curve, and the joint control's texture is a single-channel float
// square read as grey, with the matrix's first row at the bottom. Each test
// saves its picture.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "volumeforms/histograms/HistogramControl.h"
#include "volumeforms/histograms/JointHistogramControl.h"

using testsupport::Rgba;

namespace {

class HistogramControlsDrawing : public widgettest::WidgetFixture {
protected:
    // Controls 200 x 100 at (28, 28) of the 256 x 256 test window.
    static constexpr int L = 28, T = 28, W = 200, H = 100;

    void DrawAndSave(const std::string& picture) {
        glClearColor(0.5f, 0.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        root->DrawGui();
        SaveWindowPng(picture + ".png");
    }
    static bool IsWhite(const Rgba& c) { return c.r > 200 && c.g > 200 && c.b > 200; }
    static bool IsBlack(const Rgba& c) { return c.r < 30 && c.g < 30 && c.b < 30; }
    // Window rows inside the control that hold a white pixel in the column.
    static std::vector<int> WhiteRows(int x) {
        std::vector<int> rows;
        for (int y = T + 2; y < T + H - 2; ++y)
            if (IsWhite(WindowPixel(x, y))) rows.push_back(y);
        return rows;
    }
};

TEST_F(HistogramControlsDrawing, OnlyTheFirstChannelIsDrawn) {
    auto control = std::make_shared<HistogramControl>("EntropyHistogram", T, L, W, H);
    root->AddChild(control);
    // Channel 0 at 0.3 of the height, the other channels far above it.
    control->SetData(Histogram(20, HistogramBin{0.3f, 0.9f, 0.95f, 1.0f}));
    DrawAndSave("histogram-first-channel");
    const int curveY = T + H - int(0.3f * H);
    for (const int x : {L + 30, L + 100, L + 170}) {
        const std::vector<int> rows = WhiteRows(x);
        ASSERT_FALSE(rows.empty()) << "no curve in column " << x;
        for (const int y : rows) EXPECT_GE(y, curveY - 2) << "white above channel 0 in column " << x;
        EXPECT_LE(rows.back(), curveY + 2);
    }
    // The frame is the toolkit's border in blue, the field black.
    EXPECT_TRUE(IsBlack(WindowPixel(L + 100, T + 20)));
}

TEST_F(HistogramControlsDrawing, AnEmptyHistogramDrawsNoCurve) {
    auto control = std::make_shared<HistogramControl>("EntropyHistogram", T, L, W, H);
    root->AddChild(control);
    control->SetData(Histogram(20, HistogramBin{0.5f, 0.5f, 0.5f, 0.5f}));
    control->SetData(Histogram());
    DrawAndSave("histogram-empty");
    for (int x = L + 4; x < L + W - 4; x += 3)
        for (int y = T + 4; y < T + H - 4; y += 3)
            ASSERT_TRUE(IsBlack(WindowPixel(x, y))) << x << "," << y;
}

TEST_F(HistogramControlsDrawing, TheJointTextureIsAGreyFloatSquareClampedToItsBorder) {
    auto control = std::make_shared<JointHistogramControl>("JointEntropyHistogram", T, L, W, H);
    root->AddChild(control);
    std::vector<float> values(16, 0.0f);
    values[0] = values[1] = values[2] = values[3] = 1.0f;
    control->SetData(values, 4);
    const GLuint texture = control->GetTexture();
    ASSERT_NE(texture, 0u);
    GLint format = 0, width = 0, height = 0;
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &width);
    glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &height);
    EXPECT_EQ(format, GL_R32F);
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 4);
    std::array<GLint, 4> swizzle{};
    glGetTextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
    EXPECT_EQ(swizzle, (std::array<GLint, 4>{GL_RED, GL_RED, GL_RED, GL_ONE}));
    GLint wrapS = 0, wrapT = 0, minFilter = 0, magFilter = 0;
    glGetTextureParameteriv(texture, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTextureParameteriv(texture, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTextureParameteriv(texture, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTextureParameteriv(texture, GL_TEXTURE_MAG_FILTER, &magFilter);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_BORDER);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    std::vector<float> texels(16, -1.0f);
    glGetTextureImage(texture, 0, GL_RED, GL_FLOAT, GLsizei(texels.size() * sizeof(float)), texels.data());
    EXPECT_EQ(texels, values);
}

TEST_F(HistogramControlsDrawing, TheMatrixFirstRowShowsAtTheBottom) {
    auto control = std::make_shared<JointHistogramControl>("JointEntropyHistogram", T, L, W, H);
    root->AddChild(control);
    std::vector<float> values(16, 0.0f);
    values[0] = values[1] = values[2] = values[3] = 1.0f;
    control->SetData(values, 4);
    DrawAndSave("joint-histogram-first-row");
    // The first row's texel centres lie an eighth of the height above the
    // bottom; the other rows are dark, whatever the column.
    for (const int x : {L + W / 8, L + W / 2, L + 7 * W / 8}) {
        const Rgba bottom = WindowPixel(x, T + H - H / 8);
        EXPECT_TRUE(IsWhite(bottom)) << x << ": " << int(bottom.r) << "," << int(bottom.g) << "," << int(bottom.b);
        EXPECT_EQ(bottom.r, bottom.g);
        EXPECT_EQ(bottom.g, bottom.b);
        EXPECT_TRUE(IsBlack(WindowPixel(x, T + H / 8))) << x;
        EXPECT_TRUE(IsBlack(WindowPixel(x, T + H / 2))) << x;
    }
}

TEST_F(HistogramControlsDrawing, ValuesThatDoNotFillTheSquareMakeNoTexture) {
    auto control = std::make_shared<JointHistogramControl>("JointEntropyHistogram", T, L, W, H);
    root->AddChild(control);
    control->SetData(std::vector<float>(16, 1.0f), 4);
    ASSERT_NE(control->GetTexture(), 0u);
    // Nine values for a side of 4: the upload would read past them.
    control->SetData(std::vector<float>(9, 1.0f), 4);
    EXPECT_EQ(control->GetTexture(), 0u);
    control->SetData(std::vector<float>(), 0);
    EXPECT_EQ(control->GetTexture(), 0u);
    DrawAndSave("joint-histogram-none");
    EXPECT_TRUE(IsBlack(WindowPixel(L + W / 2, T + H - H / 8)));
}

}  // namespace
