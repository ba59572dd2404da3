// What check boxes and toggle buttons draw, read back: the cross inside the
// border when checked and already while the left button is held over an
// unchecked box, the pictures of the picture style, and the toggle button's
// face and caption (green when checked, grey when disabled). Saves PNGs.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <vector>

#include "gl/textures/TextureManager.h"
#include "gl/window/GLState.h"
#include "gui/controls/TreeState.h"
#include "gui/support/WidgetDrawFixture.h"
#include "gui/widgets/ToggleButtons.h"

using widgettest::Rgba;

namespace {

using widgettest::IsColour;
using widgettest::Same;

// Draws check boxes and toggle buttons into the test window and judges them by the pixels read
// back. A test adds the control to the root, sets its state, calls Redraw and then either counts
// pixels of one colour in the control's rectangle or copies a block to compare with another. The
// window holds just the latest frame, so a block has to be copied before the next Redraw.
class CheckBoxDraw : public widgettest::WidgetDrawFixture {
protected:
    // Pixels of the colour in the control's rectangle.
    static int Count(const Control& c, int r, int g, int b) {
        // The control's left and top are used directly as window coordinates, which holds for a
        // control placed straight in the root.
        int n = 0;
        for (int y = c.top; y < c.top + c.height; ++y)
            for (int x = c.left; x < c.left + c.width; ++x) n += IsColour(WindowPixel(x, y), r, g, b) ? 1 : 0;
        return n;
    }
    static std::vector<Rgba> Block(int x0, int y0, int w, int h) {
        // Pixels go in row by row from the top, so two blocks of equal size can be compared index
        // by index.
        std::vector<Rgba> block;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) block.push_back(WindowPixel(x, y));
        return block;
    }
    static void HoldOver(const Control::ControlPtr& control, bool held) {
        // This overload hides the base's four-argument one, so the base has to be named. The point
        // is 2 pixels inside the top left corner.
        WidgetDrawFixture::HoldOver(control, control->left + 2, control->top + 2, held);
    }
};

}  // namespace

TEST_F(CheckBoxDraw, ACrossShowsWhenCheckedAndWhileTheLeftButtonIsHeldOverAnUncheckedBox) {
    bool variable = false;
    // The position is top 40, left 30, so pixel reads use x = 30 and y = 40. The last argument,
    // false, picks the drawn cross instead of the pictures.
    const auto box = std::make_shared<CheckBox>("Box", 40, 30, &variable, false, false);
    root->AddChild(box);
    Redraw();
    EXPECT_EQ(Count(*box, 255, 255, 255), 0) << "unchecked: no cross";
    EXPECT_GT(Count(*box, 0, 0, 250), 20) << "the border";

    HoldOver(box, true);
    Redraw();
    SaveWindowPng("checkbox-press-preview.png");
    EXPECT_GT(Count(*box, 255, 255, 255), 8) << "the press already shows the cross";
    // The preview is drawing only: the variable changes with the click, not with the press.
    EXPECT_FALSE(variable);

    // Both the press and the mouse-over state go first, so that the cross in the next frame comes
    // from the variable alone.
    HoldOver(box, false);
    Control::SetMouseOver(nullptr);
    variable = true;
    Redraw();
    SaveWindowPng("checkbox-checked.png");
    EXPECT_GT(Count(*box, 255, 255, 255), 8);
    // The box is 12 square, so 6 in from each edge is its middle.
    EXPECT_TRUE(IsColour(WindowPixel(30 + 6, 40 + 6), 255, 255, 255)) << "the cross's middle";

    HoldOver(box, true);
    Redraw();
    EXPECT_EQ(Count(*box, 255, 255, 255), 0) << "a checked box previews unchecked";
}

TEST_F(CheckBoxDraw, ThePictureStyleShowsTheCheckedOrTheUncheckedPicture) {
    bool variable = true;
    const auto box = std::make_shared<CheckBox>("Box", 40, 30, &variable);
    root->AddChild(box);
    const int side = box->width;
    Redraw();
    // Copied now, because the next Redraw replaces what the window shows.
    const std::vector<Rgba> checkedShown = Block(30, 40, side, side);
    variable = false;
    Redraw();
    SaveWindowPng("checkbox-picture-unchecked.png");
    const std::vector<Rgba> uncheckedShown = Block(30, 40, side, side);
    // The two pictures drawn directly at the same size.
    for (const int id : {CheckBox::CheckedPicture, CheckBox::UncheckedPicture}) {
        const std::unique_ptr<TextureHandle> picture = TextureManager::Instance().GetResource(id);
        // Removes the box's last frame and the picture of the previous round, so the block holds
        // this picture alone.
        glClear(GL_COLOR_BUFFER_BIT);
        GL::MatrixGuard matrix;
        glEnable(GL_TEXTURE_2D);
        picture->Draw(80, 40, side, side, 255, false);
        glDisable(GL_TEXTURE_2D);
        // Returns once the drawing is complete, before Block reads the pixels.
        glFinish();
        const std::vector<Rgba> direct = Block(80, 40, side, side);
        const std::vector<Rgba>& shown = id == CheckBox::CheckedPicture ? checkedShown : uncheckedShown;
        int differing = 0;
        for (std::size_t i = 0; i < direct.size(); ++i) differing += Same(direct[i], shown[i]) ? 0 : 1;
        EXPECT_EQ(differing, 0) << "picture " << id;
    }
    // Without this check the comparisons above would also pass if both pictures came out the same,
    // or blank.
    int between = 0;
    for (std::size_t i = 0; i < checkedShown.size(); ++i) between += Same(checkedShown[i], uncheckedShown[i]) ? 0 : 1;
    EXPECT_GT(between, 20) << "the two pictures differ";
}

TEST_F(CheckBoxDraw, AToggleButtonIsPressedInAndItsCaptionGreenWhileChecked) {
    const auto toggle = std::make_shared<ToggleButton>("Toggle", 40, 30, String("MMMM"));
    root->AddChild(toggle);
    // A point on the face, 3 pixels in from the left edge at half height; it has to miss the
    // caption's letters.
    const int x = 30 + 3, y = 40 + toggle->height / 2;
    Redraw();
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 51, 51, 51)) << "off: the released face";
    EXPECT_EQ(Count(*toggle, 0, 255, 0), 0);
    EXPECT_GT(Count(*toggle, 255, 255, 255), 10) << "the caption in the foreground colour";

    // The argument false keeps Check from firing signals.
    toggle->Check(false);
    Redraw();
    SaveWindowPng("toggle-checked.png");
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 86, 86, 86)) << "on: pressed in";
    EXPECT_GT(Count(*toggle, 0, 255, 0), 10) << "the caption green";
    EXPECT_EQ(Count(*toggle, 255, 255, 255), 0);

    toggle->Disable();
    Redraw();
    SaveWindowPng("toggle-disabled.png");
    // The toggle is still checked here, yet face and caption both take the disabled colours.
    EXPECT_TRUE(IsColour(WindowPixel(x, y), 24, 24, 24));
    EXPECT_GT(Count(*toggle, 128, 128, 128), 10) << "a disabled caption is grey, checked or not";
    EXPECT_EQ(Count(*toggle, 0, 255, 0), 0);

    toggle->Enable();
    // Mouse over without a button held. The toggle is still checked, so the highlight has to
    // replace the green.
    HoldOver(toggle, false);
    Redraw();
    EXPECT_GT(Count(*toggle, 128, 128, 255), 10) << "under the mouse the highlight wins";
}

TEST_F(CheckBoxDraw, APictureToggleButtonShowsItsOnPictureWhenChecked) {
    const auto toggle = std::make_shared<PictureToggleButton>("P", 40, 30, 0, 0, CheckBox::UncheckedPicture,
                                                              CheckBox::CheckedPicture, String());
    root->AddChild(toggle);
    Redraw();
    const std::vector<Rgba> offShown = Block(30, 40, 32, 32);
    toggle->Check(false);
    Redraw();
    SaveWindowPng("picture-toggle-on.png");
    const std::vector<Rgba> onShown = Block(30, 40, 32, 32);
    const auto checkBox = std::make_shared<CheckBox>("Reference", 40, 80);
    // A picture check box starts at the line height plus 4, and SetBounds would leave its size
    // alone, so the sides are set one by one to match the toggle's 32.
    checkBox->SetWidth(32);
    checkBox->SetHeight(32);
    checkBox->Check(false);
    root->AddChild(checkBox);
    Redraw();
    const std::vector<Rgba> reference = Block(80, 40, 32, 32);
    int differing = 0, fromOff = 0;
    for (std::size_t i = 0; i < onShown.size(); ++i) {
        differing += Same(onShown[i], reference[i]) ? 0 : 1;
        fromOff += Same(onShown[i], offShown[i]) ? 0 : 1;
    }
    EXPECT_EQ(differing, 0) << "the on picture is the checked box's";
    // Guards the match above: a toggle that ignored its state would show the off picture and fail
    // here.
    EXPECT_GT(fromOff, 20);
}
