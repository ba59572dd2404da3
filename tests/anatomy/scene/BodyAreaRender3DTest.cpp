// The body area's 3D pass read back from the window: the tiny phantom's
// head ray-cast with the brain as an opaque solid, the mask marker as three
// circles or a cube, and the pass order by the eye separation (the later
// pass on top).
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "anatomy/support/BodyAreaScene.h"
#include "gl/view/Camera.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace bodyareascene {
namespace {

// The marker's magenta (255, 0, 255) as the lighting pass leaves a line:
// red and blue alike, no green.
bool MarkerHue(const Color& c) { return c.r > 60 && std::abs(c.r - c.b) <= 8 && c.g < 16; }

class BodyAreaRender3D : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        LookDownAtTheHead();
        rayCaster = std::make_shared<VolumeDepthPeel>();
        area->SetRayCaster(rayCaster);
        BodyArea::SetPresentationFormShown(true);
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        area->SetRayCaster(nullptr);
        rayCaster.reset();
        area->SetMaskMarker({});
        BodyAreaScene::TearDown();
    }

    // The scan set as the ray caster's scene, as the scene controller hands
    // it over every frame.
    void LoadScannedScene() {
        LoadScan();
        VolumeDepthPeel::SetScene({scans, glm::dvec3(0.0)});
    }

    // Pixels of the marker's colour within a ring of radii [inner, outer]
    // about the window's centre.
    static int MarkerPixelsBetween(const Picture& picture, double inner, double outer) {
        int count = 0;
        for (int y = 0; y < Side; ++y) {
            for (int x = 0; x < Side; ++x) {
                const double r = std::hypot(x + 0.5 - Side / 2.0, y + 0.5 - Side / 2.0);
                if (r >= inner && r <= outer && MarkerHue(picture.At(x, y))) ++count;
            }
        }
        return count;
    }

    std::shared_ptr<VolumeDepthPeel> rayCaster;
};

TEST_F(BodyAreaRender3D, TheRayCastHeadShowsTheBrainAsAnOpaqueSolid) {
    LoadScannedScene();
    const Picture empty = Frame("3d-head-without-structures");
    Structure(BrainUid);
    const Picture picture = Frame("3d-head-brain");
    // The brain's centre projects onto the window's centre; it is the
    // nearest surface there, lit, so its hue: green above red and blue in
    // the brain's proportions.
    const Color centre = picture.At(Side / 2, Side / 2);
    const Color brain = ColourOf(BrainUid);
    EXPECT_EQ(centre.a, 255);
    EXPECT_GT(centre.g, centre.r + 40) << Describe(centre);
    EXPECT_GT(centre.g, centre.b + 40) << Describe(centre);
    EXPECT_NEAR(double(centre.r) / centre.g, double(brain.r) / brain.g, 0.2) << Describe(centre);
    EXPECT_FALSE(Near(centre, empty.At(Side / 2, Side / 2), 20)) << "the structure changes the picture";
    // Beyond the head, nothing.
    EXPECT_FALSE(picture.Lit(2, 2));
}

TEST_F(BodyAreaRender3D, TheMaskMarkerIsThreeCirclesOrACube) {
    // Above the head (template z 70, 38 nearer the eye than the extent's
    // centre), radius 20: seen from 154 away with 60 degrees across 256
    // pixels, one circle and the other two edge on.
    LoadScannedScene();
    const double pixelsPerUnit = (Side / 2.0) / std::tan(glm::radians(30.0)) / (192.0 - 38.0);
    const double radius = 20.0 * pixelsPerUnit;
    BodyArea::MaskMarker marker;
    marker.centre = glm::dvec3(64.0, 64.0, 70.0);
    marker.size = 20.0f;
    marker.shape = 0;
    area->SetMaskMarker(marker);
    const Picture circles = Frame("3d-mask-marker-circles");
    EXPECT_GT(MarkerPixelsBetween(circles, radius - 3.0, radius + 3.0), int(3.0 * radius)) << "the circle";
    // The two circles seen edge on are the cross through the centre.
    EXPECT_TRUE(MarkerHue(circles.At(Side / 2, Side / 2 + int(radius / 2))) ||
                MarkerHue(circles.At(Side / 2 - 1, Side / 2 + int(radius / 2))));

    marker.shape = 1;
    area->SetMaskMarker(marker);
    const Picture cube = Frame("3d-mask-marker-cube");
    // A square of half side 20: its corners lie beyond the circle.
    EXPECT_GT(MarkerPixelsBetween(cube, radius * 1.2, radius * 1.45), 8) << "the square's corners";
    EXPECT_LT(MarkerPixelsBetween(circles, radius * 1.2, radius * 1.45), 2);

    marker.size = 0.0f;
    area->SetMaskMarker(marker);
    EXPECT_EQ(MarkerPixelsBetween(Frame("3d-mask-marker-none"), 0.0, Side), 0);
}

TEST_F(BodyAreaRender3D, TheLaterPassIsOnTopThreeDFirstAtEyeSeparationZero) {
    LoadScannedScene();
    Structure(BrainUid);
    const Picture only3D = Frame("order-3d-only");
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Enabled2D = true;
        s.Enabled3D = false;
    });
    const Picture only2D = Frame("order-2d-only");
    CurrentSettings.Update([](CurrentDrawSettings& s) { s.Enabled3D = true; });
    const int x = Side / 2, y = Side / 2;
    ASSERT_FALSE(Near(only2D.At(x, y), only3D.At(x, y), 10)) << "the two passes must differ where they overlap";

    GL::EyeSeparation = 0.0f;
    EXPECT_TRUE(Near(Frame("order-separation-0").At(x, y), only2D.At(x, y), 2)) << "2D on top";
    GL::EyeSeparation = 0.1f;
    EXPECT_TRUE(Near(Frame("order-separation-positive").At(x, y), only3D.At(x, y), 2)) << "3D on top";
    GL::EyeSeparation = -0.1f;
    EXPECT_TRUE(Near(Frame("order-separation-negative").At(x, y), only2D.At(x, y), 2)) << "2D on top";
}

}  // namespace
}  // namespace bodyareascene
