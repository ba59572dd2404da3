// The shown viewer form, read back and saved as a PNG: the option row, the
// list of textures with thumbnails, and the chosen texture large with its
// description as the title. Drawn into an offscreen target of a GUI
// screen's size, as the form is larger than the test window.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/groups/ControlGroup.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/textureviewer/ViewerFixture.h"
#include "gui/widgets/TextBox.h"

using widgettest::IsColour;

namespace {

constexpr int ScreenWidth = 1000, ScreenHeight = 760;

class ViewerFormDraw : public viewertest::ViewerFixture {
protected:
    // The program's viewer form, at its place on a GUI screen of the test's
    // size, in a stand-in document.
    std::shared_ptr<TextureViewerForm> InstallForm() {
        root = std::make_shared<testsupport::StandInRoot>();
        SetLockedDocument(root);
        auto form =
            std::make_shared<TextureViewerForm>("TextureViewerForm", 40, 40, ScreenWidth - 80, ScreenHeight - 80);
        SetTextureViewerForm(form);
        root->AddChild(form);
        return form;
    }
};

// 64 x 64 in four quadrants, bottom row first: red, green below; blue,
// yellow above.
std::vector<viewertest::Rgba> Quadrants() {
    std::vector<viewertest::Rgba> texels;
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            if (y < 32)
                texels.push_back(x < 32 ? viewertest::Rgba{255, 0, 0, 255} : viewertest::Rgba{0, 255, 0, 255});
            else
                texels.push_back(x < 32 ? viewertest::Rgba{0, 0, 255, 255} : viewertest::Rgba{255, 255, 0, 255});
        }
    return texels;
}

}  // namespace

TEST_F(ViewerFormDraw, TheShownFormListsTexturesAndShowsTheChosenOneLarge) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    const auto form = InstallForm();
    const GLuint texture = MakeRgbaTexture(64, 64, Quadrants());
    form->Show(true);
    form->Update();
    ASSERT_EQ(form->pictureTexture->texture, texture) << "the newest texture found is shown";
    form->textTextureID->SetText(std::to_string(texture));
    Redraw();
    SaveWindowPng("texture-viewer-form.png");

    EXPECT_EQ(form->GetText(), std::to_string(texture) + " = 64x64x1 w/ 4 channels, format: 0x00008058");
    const auto& picture = form->pictureTexture;
    const int left = Control::GetAbsoluteLeft(picture);
    const int top = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(picture);
    const int side = std::min(int(picture->width), int(picture->height));
    ASSERT_GT(side, 100) << "the picture fills its part of the form";
    EXPECT_TRUE(IsColour(WindowPixel(left + side / 4, top + side / 4), 0, 0, 255)) << "top left";
    EXPECT_TRUE(IsColour(WindowPixel(left + 3 * side / 4, top + side / 4), 255, 255, 0)) << "top right";
    EXPECT_TRUE(IsColour(WindowPixel(left + side / 4, top + 3 * side / 4), 255, 0, 0)) << "bottom left";
    EXPECT_TRUE(IsColour(WindowPixel(left + 3 * side / 4, top + 3 * side / 4), 0, 255, 0)) << "bottom right";
}

// The form is laid out again by a frame only when what its layout depends
// on changed; each such change shows in the picture drawn after it.
TEST_F(ViewerFormDraw, FramesLayTheFormOutOnlyWhenTexturesTheirSizesOrTheFormsBoundsChange) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    const auto form = InstallForm();
    form->Show(true);
    form->Update();
    Redraw();
    form->Update();
    std::uint64_t layouts = form->UpdateLayoutCount();
    const auto frame = [&] {
        form->Update();
        Redraw();
    };
    const auto thumbnailOf = [&](GLuint texture) {
        for (const auto& item : form->textureList->CopyChildren())
            if (item->name == "Texture_" + std::to_string(texture))
                return std::dynamic_pointer_cast<TextureViewerControl>(item);
        return std::shared_ptr<TextureViewerControl>();
    };

    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(form->UpdateLayoutCount(), layouts) << "nothing changed";

    // A new texture: listed and laid out by the next frame.
    const GLuint texture = MakeTexture(GL_RGBA8, 64, 32, GL_RGBA, GL_UNSIGNED_BYTE,
                                       std::vector<viewertest::Rgba>(64 * 32, {255, 0, 255, 255}).data());
    frame();
    EXPECT_EQ(form->UpdateLayoutCount(), ++layouts) << "a texture listed";
    const auto thumbnail = thumbnailOf(texture);
    ASSERT_TRUE(thumbnail);
    EXPECT_EQ(std::make_pair(int(thumbnail->width), int(thumbnail->height)), std::make_pair(64, 32));
    frame();
    EXPECT_EQ(form->UpdateLayoutCount(), layouts) << "nothing changed since";

    // The texture made again at another size: drawing records the size,
    // the next frame lays the thumbnail out at it.
    const std::vector<viewertest::Rgba> cyan(32 * 64, {0, 255, 255, 255});
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 32, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, cyan.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    frame();
    frame();
    EXPECT_EQ(form->UpdateLayoutCount(), ++layouts) << "a texture's size";
    EXPECT_EQ(std::make_pair(int(thumbnail->width), int(thumbnail->height)), std::make_pair(32, 64));
    SaveWindowPng("texture-viewer-form-resized-texture.png");
    const int pictureLeft = Control::GetAbsoluteLeft(form->pictureTexture);
    const int pictureTop = GL::ScaledCellHeight - Control::GetAbsoluteTopInverted(form->pictureTexture);
    const int pictureHeight = std::min(int(form->pictureTexture->height), 2 * int(form->pictureTexture->width));
    EXPECT_TRUE(IsColour(WindowPixel(pictureLeft + pictureHeight / 4, pictureTop + pictureHeight * 3 / 4), 0, 255, 255))
        << "the large picture shows it tall";

    // Narrower form: the large picture narrows with it.
    const int pictureWidth = form->pictureTexture->width;
    form->SetWidth(form->width - 200);
    frame();
    EXPECT_EQ(form->UpdateLayoutCount(), ++layouts) << "the form's bounds";
    EXPECT_LT(int(form->pictureTexture->width), pictureWidth);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(form->UpdateLayoutCount(), layouts) << "nothing changed since";
}
