// The body area's 2D pass read back from the window: the tiny phantom's head
// cut through the brain's centre (the scan's grey, the brain's colour ringed
// black, the spinal cord as an outline), both flips mirroring the picture,
// nothing at all without scan slices, no window picture without the label
// font while a view's own slice still draws.
#include <gtest/gtest.h>

#include "anatomy/support/BodyAreaScene.h"

namespace bodyareascene {
namespace {

const Color Black(0, 0, 0, 255);

class BodyAreaRender2D : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        // The labels have tests of their own.
        BodyArea::SetPresentationFormShown(true);
    }
};

// World (x, y) at one pixel a unit. The 2D rotation matrix carries the
// world's origin to the centre of the extent (64, 64), the pan adds 64.
constexpr int Pixel(double world) { return int(128.0 + world); }

TEST_F(BodyAreaRender2D, TheCutThroughTheBrainShowsTheScanTheBrainRingedBlackAndTheCordOutlined) {
    LoadScan();
    Structure(BrainUid);
    Structure(CordUid);
    const Picture picture = Frame("head-brain-centre");
    const Color brain = ColourOf(BrainUid);
    const Color cord = ColourOf(CordUid);

    // The brain's colour at its projected centre and well inside.
    EXPECT_TRUE(Near(picture.At(Pixel(0), Pixel(0)), brain)) << Describe(picture.At(64, 64));
    EXPECT_TRUE(Near(picture.At(Pixel(-30), Pixel(0)), brain));
    EXPECT_TRUE(Near(picture.At(Pixel(0), Pixel(35)), brain));
    // The analytic cut: semi-axes 40 along x and 46 along y; a black ring
    // at the edge, the scan beyond it.
    int ring = -1;
    for (int x = Pixel(36); x <= Pixel(43); ++x)
        if (Near(picture.At(x, Pixel(0)), Black, 12)) ring = x;
    EXPECT_NE(ring, -1) << "no black ring near x = 40";
    EXPECT_LE(std::abs(ring - Pixel(40)), 2) << ring;

    // Soft tissue beyond the brain: the scan's grey, neither black nor
    // a structure's colour.
    const Color grey = picture.At(Pixel(48), Pixel(0));
    EXPECT_GT(grey.r, 20) << Describe(grey);
    EXPECT_LE(std::abs(grey.r - grey.g), 2) << Describe(grey);
    EXPECT_LE(std::abs(grey.g - grey.b), 2) << Describe(grey);
    EXPECT_EQ(grey.a, 255);

    // The spinal cord, an open tube about world (0, 38) with semi-axes 4 and
    // 6 within the brain's cut: its colour on the outline, unfilled, so the
    // brain shows inside it.
    const Color inside = picture.At(Pixel(0), Pixel(38));
    EXPECT_FALSE(Near(inside, cord, 20)) << Describe(inside);
    EXPECT_TRUE(Near(inside, brain)) << "the brain shows inside " << Describe(inside);
    int outline = 0;
    for (int y = Pixel(30); y <= Pixel(46); ++y)
        for (int x = Pixel(-7); x <= Pixel(7); ++x)
            if (Near(picture.At(x, y), cord, 6)) ++outline;
    EXPECT_GT(outline, 10);
    // Nothing outside the head's picture on the right half.
    EXPECT_FALSE(picture.Lit(200, 200));
}

TEST_F(BodyAreaRender2D, BothFlipsMirrorThePictureAboutTheCentreOfTheExtent) {
    LoadScan();
    Structure(BrainUid);
    const Picture plain = Frame("head-unflipped");
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Flip2D = glm::bvec2(true, true); });
    const Picture flipped = Frame("head-flipped");
    // The zoom turns about E/2 on pixel 128: column c goes to 255 - c.
    EXPECT_TRUE(Near(flipped.At(255 - Pixel(0), 255 - Pixel(0)), ColourOf(BrainUid)));
    int compared = 0, same = 0;
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            if (!plain.Lit(x, y)) continue;
            ++compared;
            if (Near(plain.At(x, y), flipped.At(255 - x, 255 - y), 6)) ++same;
        }
    }
    ASSERT_GT(compared, 5000);
    EXPECT_GT(double(same) / compared, 0.99) << same << " of " << compared;
}

TEST_F(BodyAreaRender2D, ABodyAreaWithoutScanSlicesDrawsNothingNotEvenLabels) {
    LoadScan();
    BodyArea::SetPresentationFormShown(false);
    area = BodyArea::Make();
    area->SetScanVolumes(scans);
    const Picture picture = Frame("no-scan-slices");
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) ASSERT_FALSE(picture.Lit(x, y)) << x << ", " << y;
}

TEST_F(BodyAreaRender2D, WithoutTheLabelFontTheWindowGetsNoSliceButAViewsOwnSliceDraws) {
    LoadScan();
    Structure(BrainUid);
    ReleaseLabelFont();
    const Picture picture = Frame("no-label-font");
    for (int y = 0; y < Side; ++y)
        for (int x = 0; x < Side; ++x) ASSERT_FALSE(picture.Lit(x, y)) << x << ", " << y;

    const std::shared_ptr<FrameBufferObject> view = FrameBufferObject::Get("BodyAreaRenderTestView", 2, 128, 128).lock();
    ASSERT_TRUE(view && view->id != 0);
    area->RenderSliceToTarget(view, area->GetClickPosition(), glm::dmat4(1.0), nullptr, true);
    std::vector<std::uint8_t> pixels(128 * 128 * 4);
    view->Bind();
    glReadBuffer(GL_COLOR_ATTACHMENT1);
    glReadPixels(0, 0, 128, 128, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    FrameBufferObject::BindDefault();
    EXPECT_TRUE(testsupport::SaveReadBackPng(testsupport::PicturePath("view-slice-without-font.png"), 128, 128, pixels));
    // Fitted: 128 / |(128, 128, 64)| = 2/3 of a pixel a unit about the
    // view's centre, so the brain's centre is on pixel (64, 64).
    const std::size_t centre = (std::size_t(64) * 128 + 64) * 4;
    EXPECT_TRUE(Near(Color(pixels[centre], pixels[centre + 1], pixels[centre + 2], 255), ColourOf(BrainUid)))
        << int(pixels[centre]) << ", " << int(pixels[centre + 1]) << ", " << int(pixels[centre + 2]);
    MakeLabelFont();
}

}  // namespace
}  // namespace bodyareascene
