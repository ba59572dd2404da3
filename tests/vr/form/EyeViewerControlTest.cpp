// The eye viewer: without the stretch flag it takes the texture's size (at
// most the width it is given, the height following the aspect ratio);
// with it, the bounds given. It draws the texture upright (its first row at
// the bottom edge) and fitted into its bounds over its background, and
// only its background for a texture it cannot show. Checked by pixels.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <cstdint>
#include <cstdlib>
#include <utility>
#include <memory>
#include <vector>

#include "gui/support/WidgetFixture.h"
#include "gui/textureviewer/TextureFacts.h"
#include "vr/form/EyeViewerControl.h"

namespace {

constexpr int kTextureWidth = 64, kTextureHeight = 32;

// Rows in GL order (the first row is the picture's bottom): the lower half
// blue; the upper half green in its left quarter, red elsewhere.
GLuint MakePicture() {
    std::vector<std::uint8_t> texels;
    for (int row = 0; row < kTextureHeight; ++row)
        for (int x = 0; x < kTextureWidth; ++x) {
            const bool upper = row >= kTextureHeight / 2;
            const bool green = upper && x < kTextureWidth / 4;
            texels.insert(texels.end(), {std::uint8_t(upper && !green ? 255 : 0), std::uint8_t(green ? 255 : 0),
                                         std::uint8_t(upper ? 0 : 255), 255});
        }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTextureWidth, kTextureHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 texels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    return texture;
}

bool NotResident(GLuint) { return false; }

class EyeViewer : public widgettest::WidgetFixture {
protected:
    void SetUp() override {
        WidgetFixture::SetUp();
        texture = MakePicture();
        viewer = std::make_shared<EyeViewerControl>("LeftEye", 10, 10, 512, 512);
    }
    void TearDown() override {
        SetResidencyQuery(nullptr);
        root->RemoveChild(viewer);
        glDeleteTextures(1, &texture);
        WidgetFixture::TearDown();
    }

    // The viewer at (10, 10), 200 x 200 GUI units, stretched, on black.
    void DrawStretched() {
        viewer->stretch = true;
        viewer->drawBackground = true;
        viewer->backgroundColor = Color(0, 0, 0, 255);
        viewer->SetBounds(10, 10, 200, 200);
        root->AddChild(viewer);
        glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        root->DrawGui();
    }

    static bool Is(const testsupport::Rgba& p, int r, int g, int b) {
        return std::abs(p.r - r) <= 2 && std::abs(p.g - g) <= 2 && std::abs(p.b - b) <= 2;
    }

    GLuint texture = 0;
    std::shared_ptr<EyeViewerControl> viewer;
};

TEST_F(EyeViewer, ANewViewerShowsNothingYetAndIsNotStretched) {
    EXPECT_EQ(viewer->texture.load(), 0u);
    EXPECT_FALSE(viewer->stretch);
    EXPECT_FALSE(viewer->hidden);
    EXPECT_FALSE(viewer->clip);
}

struct BoundsCase {
    int givenWidth, givenHeight;
    bool stretch;
    bool withTexture;
    int width, height;
};

TEST_F(EyeViewer, WithoutStretchItTakesTheTexturesSizeAtMostTheGivenWidth) {
    const BoundsCase cases[] = {
        {100, 300, false, true, 64, 32},  // the texture fits: its own size
        {64, 5, false, true, 64, 32},     // exactly the width; the height plays no part
        {32, 300, false, true, 32, 16},   // too wide: the given width, the aspect kept
        {50, 7, false, true, 50, 25},     // 50 * 32 / 64
        {33, 9, false, true, 33, 16},     // 16.5 truncated
        {100, 300, true, true, 100, 300}, // stretched: the given bounds
        {100, 300, false, false, 100, 300},  // no texture: the given bounds
    };
    for (const BoundsCase& c : cases) {
        viewer->stretch = c.stretch;
        viewer->texture = c.withTexture ? texture : 0u;
        viewer->SetBounds(5, 6, c.givenWidth, c.givenHeight);
        EXPECT_EQ(viewer->GetTop(), 5);
        EXPECT_EQ(viewer->GetLeft(), 6);
        EXPECT_EQ(viewer->GetWidth(), c.width) << c.givenWidth << " x " << c.givenHeight;
        EXPECT_EQ(viewer->GetHeight(), c.height) << c.givenWidth << " x " << c.givenHeight;
    }
}

TEST_F(EyeViewer, ANonResidentTextureKeepsTheGivenBounds) {
    SetResidencyQuery(&NotResident);
    viewer->texture = texture;
    viewer->SetBounds(0, 0, 100, 300);
    EXPECT_EQ(viewer->GetWidth(), 100);
    EXPECT_EQ(viewer->GetHeight(), 300);
}

TEST_F(EyeViewer, ThePictureIsDrawnUprightAndFittedOverTheBackground) {
    viewer->texture = texture;
    DrawStretched();
    // 64 x 32 fitted into 200 x 200: 200 x 100 from the top-left corner.
    EXPECT_TRUE(Is(WindowPixel(10 + 20, 10 + 20), 0, 255, 0)) << "the upper left quarter green";
    EXPECT_TRUE(Is(WindowPixel(10 + 180, 10 + 20), 255, 0, 0)) << "the upper half red";
    EXPECT_TRUE(Is(WindowPixel(10 + 100, 10 + 80), 0, 0, 255)) << "the lower half blue";
    EXPECT_TRUE(Is(WindowPixel(10 + 100, 10 + 150), 0, 0, 0)) << "the background below the fitted picture";
    EXPECT_TRUE(Is(WindowPixel(10 + 100, 10 + 205), 128, 128, 128)) << "nothing below the viewer";
    EXPECT_TRUE(Is(WindowPixel(10 + 205, 10 + 20), 128, 128, 128)) << "nothing right of the viewer";
}

TEST_F(EyeViewer, AMissingOrUnusableTextureDrawsOnlyTheBackground) {
    for (const bool resident : {true, false}) {
        SetResidencyQuery(resident ? nullptr : &NotResident);
        viewer->texture = resident ? 0u : texture;
        DrawStretched();
        for (const auto& [x, y] : {std::pair{30, 30}, std::pair{190, 30}, std::pair{110, 90}})
            EXPECT_TRUE(Is(WindowPixel(x, y), 0, 0, 0)) << (resident ? "no texture" : "not resident") << " at " << x;
    }
}

}  // namespace
