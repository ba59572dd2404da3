// The body area's per-frame update: the view-scale clamp and the
// template-scale floor, the 2D zoom factors and the slice fit, the bounding
// box and the crosshairs rebuilt only when their inputs change (the crosshair
// tubes about the click), the precession on a manual clock, and the extent
// pointer the volume sets get and give back.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <string>

#include "anatomy/support/BodyAreaFixture.h"
#include "foundation/time/Clock.h"
#include "volume/elements/Element.h"
#include "volume/set/VolumeTexture.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

const Definition Head{1, 1, 16, 4.0, {128.0, 128.0, 64.0}, {1, 3, 5, 7, 9, 11, 13, 15}};

class BodyAreaUpdate : public BodyAreaFixture {
protected:
    void SetUp() override {
        BodyAreaFixture::SetUp();
        SetUpFrom(Head);
        CurrentSettings.BeginFrame();
    }
    void TearDown() override {
        for (Element* element : {area->GetBoundingBoxElement(), area->GetClickCrosshair(), area->GetHoverCrosshair(),
                                 area->GetOriginCrosshair()}) {
            if (!element) continue;
            element->highlighted = false;
            Element::SetVisible(element, {.left = false, .right = false});
        }
        BodyAreaFixture::TearDown();
    }

    void Frame() {
        CurrentSettings.BeginFrame();
        area->Update();
    }

    static void Show(Element* element) {
        ASSERT_NE(element, nullptr);
        element->highlighted = true;
        Element::SetVisible(element, {.left = true, .right = true});
    }
};

TEST_F(BodyAreaUpdate, TheViewScaleIsClampedAndANonPositiveOneBecomesOne) {
    const struct {
        double given, kept;
    } cases[] = {{-3.0, 1.0}, {0.0, 1.0}, {0.001, 0.01}, {500.0, 100.0}, {2.5, 2.5}};
    for (const auto& c : cases) {
        area->SetViewTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), c.given);
        Frame();
        EXPECT_EQ(area->GetViewTransform().scale, c.kept) << "given " << c.given;
    }
}

TEST_F(BodyAreaUpdate, TinyTemplateScalesRiseToTheSmallestFloatStep) {
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(0.0, -1e-8, 2.0, 1.0));
    Frame();
    const glm::dvec4 scale = area->GetTemplateTransform().scale;
    EXPECT_EQ(scale.x, 1.1920928955078125e-7);
    EXPECT_EQ(scale.y, 1.1920928955078125e-7);
    EXPECT_EQ(scale.z, 2.0);
    // The template matrix can be inverted again.
    EXPECT_TRUE(std::isfinite(area->WorldToTemplate(glm::dvec4(1.0, 2.0, 3.0, 1.0)).x));
}

TEST_F(BodyAreaUpdate, TheZoomFactorsCarryTheFlipsAndTheZoomMatrixScalesAboutTheCentre) {
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.Zoom2D = glm::vec3(1.0f, 0.5f, 2.0f);
        s.Flip2D = glm::bvec2(true, false);
    });
    Frame();
    EXPECT_EQ(BodyArea::GetZoom2DX(), -3.0);
    EXPECT_EQ(BodyArea::GetZoom2DY(), 2.0);
    // The centre of the extent stays put; a point 10 along x lands 30 the
    // other way.
    const glm::dmat4 zoom = area->GetZoom2DMatrix();
    const glm::dvec4 centre = zoom * glm::dvec4(64.0, 64.0, 32.0, 1.0);
    EXPECT_EQ(glm::dvec3(centre), glm::dvec3(64.0, 64.0, 32.0));
    EXPECT_EQ((zoom * glm::dvec4(74.0, 64.0, 32.0, 1.0)).x, 34.0);
    // The slice fit: min(w, h) / |extent| = 192 / 192.
    const glm::dmat4 fit = area->GetSliceFitMatrix(400, 192, glm::dmat4(1.0));
    EXPECT_DOUBLE_EQ(fit[0][0], 1.0);
    EXPECT_DOUBLE_EQ(area->GetSliceFitMatrix(384, 600, glm::dmat4(1.0))[2][2], 2.0);
}

TEST_F(BodyAreaUpdate, TheBoundingBoxIsRebuiltOnlyWhenTheTemplateMatrixChanges) {
    Frame();
    Element* box = area->GetBoundingBoxElement();
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->GetObject()) << "no tubes while it is not shown and highlighted";
    Show(box);
    int rebuilds = 0;
    ComplexObject::Pointer last;
    const auto frameAndCount = [&] {
        Frame();
        if (box->GetObject() != last) ++rebuilds;
        last = box->GetObject();
    };
    // A change of template since any earlier test (the remembered matrix is
    // process-wide) makes the first frame rebuild.
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(3.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    frameAndCount();
    frameAndCount();
    frameAndCount();
    EXPECT_EQ(rebuilds, 1);
    area->SetTemplateTransform(glm::dmat4(1.0), glm::dvec4(0.0, 0.0, 0.0, 1.0), glm::dvec4(1.0));
    frameAndCount();
    frameAndCount();
    EXPECT_EQ(rebuilds, 2);
    // Twelve tubes of radius 0.5 (faceted, so a little less across the
    // flats) round the extent's box.
    const vtkBoundingBox bounds = box->GetBounds();
    double b[6];
    bounds.GetBounds(b);
    EXPECT_NEAR(b[0], -0.5, 0.02);
    EXPECT_NEAR(b[1], 128.5, 0.02);
    EXPECT_NEAR(b[5], 64.5, 0.02);
}

TEST_F(BodyAreaUpdate, CrosshairsStartHiddenAndFollowTheClickOnlyWhenItMoves) {
    Frame();
    Element* click = area->GetClickCrosshair();
    ASSERT_NE(click, nullptr);
    for (Element* hidden : {click, area->GetHoverCrosshair(), area->GetOriginCrosshair()}) {
        EXPECT_FALSE(hidden->shownLeft || hidden->shownRight) << hidden->GetName();
        EXPECT_TRUE(area->GetBodyAreaTools().Contains(hidden->GetUid()));
    }
    Show(click);
    int rebuilds = 0;
    ComplexObject::Pointer last = click->GetObject();
    const auto frameAndCount = [&] {
        Frame();
        if (click->GetObject() != last) ++rebuilds;
        last = click->GetObject();
    };
    const glm::dvec4 at(11.5, -7.25, 8.0, 1.0);
    area->SetClickPosition(at);
    frameAndCount();
    frameAndCount();
    EXPECT_EQ(rebuilds, 1);
    area->SetClickPosition(at + glm::dvec4(1.0, 0.0, 0.0, 0.0));
    frameAndCount();
    frameAndCount();
    EXPECT_EQ(rebuilds, 2);
    // The arms, 25 either way, about the click carried to template space.
    const glm::dvec3 centre(area->WorldToTemplate(area->GetClickPosition()));
    double b[6];
    click->GetBounds().GetBounds(b);
    EXPECT_NEAR((b[0] + b[1]) / 2, centre.x, 1e-6);
    EXPECT_NEAR((b[2] + b[3]) / 2, centre.y, 1e-6);
    EXPECT_NEAR((b[4] + b[5]) / 2, centre.z, 1e-6);
    EXPECT_NEAR(b[1] - b[0], 50.0, 1e-6);
}

TEST_F(BodyAreaUpdate, PrecessionWaitsTenSecondsAfterADragThenCirclesEveryEightSeconds) {
    ManualClock clock(1000.0);
    area->TouchInteractionTime();
    CurrentSettings.Update([](CurrentDrawSettings& s) {
        s.EnabledPrecess = true;
        s.Rotate3DPrecession = glm::dvec3(1.0, 2.0, 3.0);
    });
    const auto precession = [&] {
        Frame();
        return CurrentSettings.Read([](const CurrentDrawSettings& s) { return s.Rotate3DPrecession; });
    };
    clock.Set(1000.0 + 9999.0);
    EXPECT_EQ(precession(), glm::dvec3(0.0));
    const double turn = 6.2831854820251465 * 0.125;
    const struct {
        double after;  // ms past the ten seconds
        double t;
    } cases[] = {{0.0, 0.0}, {2000.0, 2.0 * turn}, {4000.0, 4.0 * turn}, {8000.0, 0.0}, {9000.0, turn}};
    for (const auto& c : cases) {
        clock.Set(1000.0 + 10000.0 + c.after);
        CurrentSettings.Update([](CurrentDrawSettings& s) { s.Rotate3DPrecession.z = 7.0; });
        const glm::dvec3 p = precession();
        EXPECT_NEAR(p.x, 5.0 * std::cos(c.t), 1e-12) << c.after;
        EXPECT_NEAR(p.y, 5.0 * std::sin(c.t), 1e-12) << c.after;
        EXPECT_EQ(p.z, 7.0) << "z is left alone";
    }
    // A new drag stills it again.
    area->TouchInteractionTime();
    clock.Advance(500.0);
    EXPECT_EQ(precession(), glm::dvec3(0.0));
}

TEST_F(BodyAreaUpdate, TheSetsGetTheExtentAndLoseItWhenTheBodyAreaGoes) {
    const auto scans = std::make_shared<VolumeTexture>();
    const auto auxiliary = std::make_shared<VolumeTexture>();
    area->SetScanVolumes(scans);
    area->SetAuxiliaryVolumes(auxiliary);
    Frame();
    ASSERT_NE(scans->GetViewAnchor(), nullptr);
    EXPECT_EQ(scans->GetViewAnchor(), auxiliary->GetViewAnchor());
    EXPECT_EQ(scans->GetViewAnchor()[0], 128.0);
    EXPECT_EQ(scans->GetViewAnchor()[2], 64.0);

    // A set replaced in its slot gives the pointer back at the next frame.
    const auto replacement = std::make_shared<VolumeTexture>();
    area->SetScanVolumes(replacement);
    Frame();
    EXPECT_EQ(scans->GetViewAnchor(), nullptr);
    EXPECT_NE(replacement->GetViewAnchor(), nullptr);

    area.reset();
    EXPECT_EQ(replacement->GetViewAnchor(), nullptr);
    EXPECT_EQ(auxiliary->GetViewAnchor(), nullptr);
    area = BodyArea::Make();
}

}  // namespace
