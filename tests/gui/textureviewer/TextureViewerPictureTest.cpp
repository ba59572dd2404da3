// The large picture of the viewer form applies the form's toggles: one
// channel as grey, blending, the vertical flip and rectangle addressing;
// thumbnails apply none. The chosen channel is never left on the texture.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <array>
#include <memory>

#include "gui/textureviewer/ViewerFixture.h"
#include "gui/widgets/ToggleButtons.h"

using widgettest::IsColour;

namespace {

// Clicks the form's toggles, redraws and reads pixels of the large picture, which
// MakeFormWithPicture places on the root. A toggle shows its effect in the next draw, so each
// click is followed by Redraw before anything is read. Where a plain viewer is added beside the
// picture, both draw the same texture, which brings out any state that leaks from one to the
// other.
class ViewerPicture : public viewertest::ViewerFixture {
protected:
    // As a click on the toggle does it.
    static void Click(const std::shared_ptr<ToggleButton>& toggle) {
        MouseEventArgs e = widgettest::Click(toggle->left + 2, toggle->top + 2);
        toggle->OnLeftClick(e);
    }
    // Reads the swizzle stored on the texture object itself, which every later user of the texture
    // samples through.
    static std::array<GLint, 4> Swizzle(GLuint texture) {
        std::array<GLint, 4> swizzle{};
        glGetTextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, swizzle.data());
        return swizzle;
    }
};

struct ChannelCase {
    const char* caption;
    int r, g, b;
};

}  // namespace

TEST_F(ViewerPicture, AChannelToggleShowsThatChannelAsGrey) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{200, 100, 50, 80}});
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    // The texel's alpha is 80, so with blending on, red 200 would come out near 63 over black
    // instead of 200.
    Click(form->toggleBlending);
    ASSERT_FALSE(form->toggleBlending->IsChecked());
    // In the same order as the cases below, which are matched by index. All comes last to show
    // that the colours return after a single channel was chosen.
    const std::shared_ptr<ToggleButton> toggles[] = {form->toggleRed, form->toggleGreen, form->toggleBlue,
                                                     form->toggleAlpha, form->toggleAll};
    const ChannelCase cases[] = {
        {"Red", 200, 200, 200}, {"Green", 100, 100, 100}, {"Blue", 50, 50, 50}, {"Alpha", 80, 80, 80},
        {"All", 200, 100, 50}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        Click(toggles[i]);
        Redraw();
        EXPECT_TRUE(IsColour(WindowPixel(40, 40), cases[i].r, cases[i].g, cases[i].b)) << cases[i].caption;
    }
}

TEST_F(ViewerPicture, ThumbnailsApplyNoneOfTheToggles) {
    // Bottom row, top row.
    const GLuint texture = MakeRgbaTexture(1, 2, {{255, 0, 100, 255}, {0, 255, 200, 255}});
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    Click(form->toggleBlue);
    Click(form->toggleFlipVertical);
    AddViewer(texture, 10, 100, 64, 64);
    Redraw();
    // A 1 x 2 texture is 32 wide in a 64 square, so x = 26 is its middle and y = 15 lies in its
    // upper half. Flipped, that is the bottom row with blue 100; unflipped it would be 200.
    EXPECT_TRUE(IsColour(WindowPixel(26, 15), 100, 100, 100)) << "the picture: flipped, blue as grey";
    EXPECT_TRUE(IsColour(WindowPixel(116, 15), 0, 255, 200)) << "the thumbnail: upright, in its own colours";
}

TEST_F(ViewerPicture, TheChosenChannelIsNotLeftOnTheTexture) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{200, 100, 50, 255}});
    // Swaps red and blue, so a swizzle that was reset to the default instead of restored would be
    // noticed.
    const std::array<GLint, 4> own = {GL_BLUE, GL_GREEN, GL_RED, GL_ALPHA};
    glTextureParameteriv(texture, GL_TEXTURE_SWIZZLE_RGBA, own.data());
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    Click(form->toggleRed);
    Redraw();
    // Grey 200 is the stored red; read through the texture's own swizzle it would be 50.
    ASSERT_TRUE(IsColour(WindowPixel(40, 40), 200, 200, 200)) << "the picture shows red as grey";
    EXPECT_EQ(Swizzle(texture), own);

    // Closed, the picture goes; another user of the texture samples it
    // with its own swizzle.
    root->RemoveChild(form->pictureTexture);
    form->Hide();
    AddViewer(texture, 10, 100, 64, 64);
    Redraw();
    // The texel 200, 100, 50 seen through the swapped swizzle.
    EXPECT_TRUE(IsColour(WindowPixel(130, 40), 50, 100, 200));
}

TEST_F(ViewerPicture, FlipYShowsTheBottomRowAtTheTop) {
    const GLuint texture = MakeRgbaTexture(1, 2, {{255, 0, 0, 255}, {0, 255, 0, 255}});
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(26, 15), 0, 255, 0)) << "upright: the top row at the top";
    Click(form->toggleFlipVertical);
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(26, 15), 255, 0, 0)) << "flipped";
    EXPECT_TRUE(IsColour(WindowPixel(26, 70), 0, 255, 0));
}

TEST_F(ViewerPicture, BlendingMixesByTheTexelsAlphaOnlyWhileChecked) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{255, 255, 255, 128}});
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    ASSERT_TRUE(form->toggleBlending->IsChecked()) << "checked when made";
    Redraw();
    // White at alpha 128 over black gives 255 * 128 / 255 = 128, with one step allowed for
    // rounding.
    EXPECT_NEAR(WindowPixel(40, 40).r, 128, 1);
    Click(form->toggleBlending);
    Redraw();
    EXPECT_EQ(WindowPixel(40, 40).r, 255);
}

TEST_F(ViewerPicture, RectangleAddressingMakesNoTexelReadout) {
    const GLuint texture = MakeRgbaTexture(1, 1, {{255, 0, 0, 255}});
    const auto form = MakeFormWithPicture(texture, 10, 10, 64, 64);
    // The mouse stays over the picture for both draws, so the readout that returns after the
    // second click shows that rectangle addressing alone had kept the tooltip empty.
    MouseOver(form->pictureTexture, 30, 30);
    Click(form->toggleRectangle);
    Redraw();
    EXPECT_EQ(form->pictureTexture->GetTooltip(), "");
    Click(form->toggleRectangle);
    Redraw();
    EXPECT_EQ(form->pictureTexture->GetTooltip(), "(1.000000, 0.000000, 0.000000, 1.000000)");
}
