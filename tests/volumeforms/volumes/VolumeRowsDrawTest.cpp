// The volume rows read back: the selected row drawn on its highlight
// background inside the hover-coloured border, an unselected row without
// either. Saves a PNG.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include <memory>

#include "anatomy/scene/DataSynk.h"
#include "foundation/threads/RenderTaskQueue.h"
#include "gui/support/OffscreenScreen.h"
#include "gui/support/WidgetDrawFixture.h"
#include "volume/data/BasicVolumeTexture.h"
#include "volume/set/VolumeTexture.h"
#include "volumeforms/volumes/VolumeTextureInfo.h"

using widgettest::IsColour;

namespace {

// Draws two volume rows into an offscreen target and reads single pixels back to tell the
// highlighted row from the plain one. The scene has to be in place and its render tasks run before
// the rows are made from the volumes. The second volume is then selected, and one update of the
// root lets the rows pick that up before the redraw.
constexpr int ScreenWidth = 1400, ScreenHeight = 400;

class VolumeRowsDraw : public widgettest::WidgetDrawFixture {
protected:
    // Waiting render tasks run while the scene still exists. The selected index is shared by the
    // whole program and would outlive this test, so it goes back to -1 before the scene is let go.
    void TearDown() override {
        RenderTaskQueue::RunAll();
        if (synk) synk->GetVolumeTexture()->SetSelectedIndex(-1);
        TheDataSynk.Set(nullptr);
        WidgetDrawFixture::TearDown();
    }
    BasicVolumeTexture::Pointer AddScan(const char* name) {
        auto volume = std::make_shared<BasicVolumeTexture>(name);
        volume->name = name;
        volume->dimensions = {4, 4, 4};
        volume->internalFormat = GL_R32F;
        volume->pixelFormat = GL_RED;
        volume->histogram.assign(16 * 4, 0.5f);
        synk->GetVolumeTexture()->AddVolume(volume);
        return volume;
    }
    std::shared_ptr<DataSynk> synk;
};

}  // namespace

TEST_F(VolumeRowsDraw, TheSelectedRowIsDrawnOnItsHighlightInsideTheHoverBorder) {
    widgettest::OffscreenScreen screen(ScreenWidth, ScreenHeight);
    root = std::make_shared<testsupport::StandInRoot>();
    SetLockedDocument(root);
    synk = std::make_shared<DataSynk>();
    TheDataSynk.Set(synk);
    const auto first = AddScan("First");
    const auto second = AddScan("Second");
    RenderTaskQueue::RunAll();
    // Index 1 is the volume added second, so the row made from it is the highlighted one.
    synk->GetVolumeTexture()->SetSelectedIndex(1);

    const auto plain = ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, first);
    const auto selected = ScanVolumeTextureInfo::Create("ScanVolumeTextureInfo", 0, 0, 0, 0, second);
    root->AddChild(plain);
    root->AddChild(selected);
    plain->SetBounds(20, 20, 0, 0);
    // The first row's top is 20, so a top of 40 plus its height leaves a gap of 20 pixels between
    // the two.
    selected->SetBounds(40 + plain->height, 20, 0, 0);
    root->Update();
    // Bound right before drawing, so that both the redraw and the pixel reads use the offscreen
    // target.
    screen.Bind();
    Redraw();
    SaveWindowPng("volume-rows.png");

    // Inside the margin, left of the arrows: the row's own background.
    const int y = selected->top + selected->height / 2;
    EXPECT_TRUE(IsColour(WindowPixel(selected->left + 3, y), 64, 64, 64));
    // Column 0 of the row is its border, while column 3 above is already past it.
    EXPECT_TRUE(IsColour(WindowPixel(selected->left, y), 128, 128, 255));
    const int plainY = plain->top + plain->height / 2;
    EXPECT_TRUE(IsColour(WindowPixel(plain->left + 3, plainY), 0, 0, 0));
    EXPECT_TRUE(IsColour(WindowPixel(plain->left, plainY), 0, 0, 0));
}
