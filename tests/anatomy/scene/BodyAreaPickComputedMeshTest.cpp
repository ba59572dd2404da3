// The picks reach the filters' computed meshes, which live in a scan
// volume's own group and are drawn through the set's and the volume's
// matrices: a right click in the slice view over one releases it, the 3D
// pick at a pixel showing one returns it, and between a computed mesh and
// a structure the ray meets first wins. The template, the set's alignment
// (with a scale) and the volume's origin are all away from the identity; the
// 3D case takes its pixel from the picture, so the pick must find the mesh
// where it is drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <boost/signals2/connection.hpp>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "anatomy/support/BodyAreaScene.h"
#include "gl/meshes/ComplexObject.h"
#include "volume/elements/ElementSignals.h"
#include "volume/raycast/VolumeDepthPeel.h"

namespace bodyareascene {
namespace {

class ComputedMeshPick : public BodyAreaScene {
protected:
    void SetUp() override {
        BodyAreaScene::SetUp();
        brain = Structure(BrainUid);
        // The head's scan as the scan set; the filters leave their meshes
        // in its volume's group.
        LoadScan();
        set = scans;
        volume = set->GetVolumes().front();
        volume->SetOrigin(glm::dvec4(120.0, -30.0, 12.0, 1.0));
        set->SetGlobalTransform(glm::rotate(glm::dmat4(1.0), glm::radians(15.0), glm::dvec3(0, 1, 0)),
                                glm::dvec4(4.0, 9.0, -6.0, 1.0), glm::dvec4(1.5, 1.5, 1.5, 1.0));
        set->Update();
        RenderTaskQueue::RunAll();
        area->SetTemplateTransform(glm::rotate(glm::dmat4(1.0), glm::radians(20.0), glm::dvec3(0, 0, 1)),
                                   glm::dvec4(12.0, -16.0, 8.0, 1.0), glm::dvec4(1.0));
        area->UpdateCentreOffset();
        Element::ClearHighlights(false);
        released = ElementReleased().connect([this](MouseEventArgs&, Element* e) { releasedList.push_back(e); });
    }
    void TearDown() override {
        released.disconnect();
        Element::ClearHighlights(false);
        for (Element* element : computed) {
            ElementGroup::RemoveElement(&volume->GetElementGroup(), element);
            Element::SetVisible(element, {.left = false, .right = false});
            Element::DetachObject(element);
        }
        area->SetSceneCameras(nullptr, nullptr);
        area->SetRayCaster(nullptr);
        BodyAreaScene::TearDown();
    }

    // Template point to the volume group's frame, as the views draw them:
    // the group's elements with the scene matrix as their model matrix, the
    // template's structures with scene · template. (The set's and the
    // volume's matrices place the voxels, not these meshes.)
    glm::dmat4 TemplateToGroup() const { return area->GetTemplateMatrix(); }
    glm::dvec3 ToGroup(const glm::dvec3& t) const { return glm::dvec3(TemplateToGroup() * glm::dvec4(t, 1.0)); }
    glm::dvec3 ToTemplate(const glm::dvec3& q) const {
        return glm::dvec3(glm::inverse(TemplateToGroup()) * glm::dvec4(q, 1.0));
    }
    // How long one template unit is in the group's frame.
    double GroupUnit() const {
        return glm::length(ToGroup(glm::dvec3(1.0, 0.0, 0.0)) - ToGroup(glm::dvec3(0.0)));
    }

    // A calculated ball, shown, in the volume's group: its centre is drawn
    // at the template point, its radius in template units.
    Element* AddComputedBall(const glm::dvec3& templateCentre, double radius) {
        Element* ball = Element::CreateCustom("Marching Cubes [Isosurface=0.100000]");
        ball->SetColor(Color(40, 220, 60, 255));
        Element::AttachObject(ball, ComplexObject::MakeSphere(ToGroup(templateCentre), float(radius * GroupUnit()), 64, 32),
                              Element::KindCalculated);
        Element::SetVisible(ball, {.left = true, .right = true});
        ElementGroup::AddElement(&volume->GetElementGroup(), ball, true);
        computed.push_back(ball);
        return ball;
    }

    std::shared_ptr<VolumeTexture> set;
    BasicVolumeTexture::Pointer volume;
    Element* brain = nullptr;
    std::vector<Element*> computed;
    boost::signals2::connection released;
    std::vector<Element*> releasedList;
};

// ---------------------------------------------------------------------------
// The slice view

struct SliceCase {
    const char* name;
    double outside;  // template units from the ball's surface, negative inside
    bool picked;     // a closed mesh is near where it holds the point
};
void PrintTo(const SliceCase& c, std::ostream* out) { *out << c.name; }

class SliceViewPick : public ComputedMeshPick, public ::testing::WithParamInterface<SliceCase> {};

TEST_P(SliceViewPick, ARightClickOverAComputedMeshReleasesIt) {
    const SliceCase& c = GetParam();
    const glm::dvec3 centre(24.0, 100.0, 40.0);
    const double radius = 12.0;
    Element* ball = AddComputedBall(centre, radius);
    // Off the centre along a diagonal of the group's frame, so the point
    // stays inside the mesh's bounding box out to 4 units from the surface:
    // only the mesh itself decides.
    const glm::dvec3 diagonal =
        glm::normalize(glm::dmat3(glm::inverse(TemplateToGroup())) * glm::dvec3(1.0, 1.0, 0.0));
    const glm::dvec3 t = centre + (radius + c.outside) * diagonal;
    MouseEventArgs e(0.0, 0.0, 0.0);
    const glm::dvec4 world = area->TemplateToWorld(glm::dvec4(t, 1.0));
    e.x = world.x;
    e.y = world.y;
    e.z = world.z;
    area->OnRightClick2D(nullptr, e, true);
    if (c.picked) {
        EXPECT_EQ(releasedList, std::vector<Element*>{ball});
    } else {
        EXPECT_TRUE(releasedList.empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SliceViewPick,
                         ::testing::Values(SliceCase{"AtTheCentre", -12.0, true},
                                           SliceCase{"JustInside", -0.5, true},
                                           SliceCase{"JustOutside", 0.5, false},
                                           SliceCase{"FarOutside", 3.0, false}),
                         [](const ::testing::TestParamInfo<SliceCase>& info) { return std::string(info.param.name); });

TEST_F(ComputedMeshPick, TheGroupsFrameIsNotTemplateSpace) {
    // Where the ball's own coordinates would be as a template point: a pick
    // that skipped the matrices would find it there.
    const glm::dvec3 centre(24.0, 100.0, 40.0);
    AddComputedBall(centre, 12.0);
    const glm::dvec3 wrong = ToGroup(centre);
    ASSERT_GT(glm::distance(wrong, centre), 12.0 + 4.0) << "outside the ball";
    MouseEventArgs e(0.0, 0.0, 0.0);
    const glm::dvec4 world = area->TemplateToWorld(glm::dvec4(wrong, 1.0));
    e.x = world.x;
    e.y = world.y;
    e.z = world.z;
    area->OnRightClick2D(nullptr, e, true);
    EXPECT_TRUE(releasedList.empty());
}

// ---------------------------------------------------------------------------
// The 3D view, picked at pixels of the last render

class ViewPick3D : public ComputedMeshPick {
protected:
    void SetUp() override {
        ComputedMeshPick::SetUp();
        const std::shared_ptr<Camera> camera = LookDownAtTheHead();
        rayCaster = std::make_shared<VolumeDepthPeel>();
        area->SetRayCaster(rayCaster);
        area->SetSceneCameras(camera, nullptr);
        // The 3D pass draws into the window only with the scene handed to
        // the ray caster and the presentation form shown.
        VolumeDepthPeel::SetScene({scans, glm::dvec3(0.0)});
        BodyArea::SetPresentationFormShown(true);
    }
    void TearDown() override {
        VolumeDepthPeel::SetScene({});
        rayCaster.reset();
        ComputedMeshPick::TearDown();
    }
    // The centre of the pixels that differ between two renders, in GUI
    // units (y from the top); false when none differ.
    static bool CentreOfChange(const Picture& before, const Picture& after, glm::dvec2& centre) {
        glm::dvec2 sum(0.0);
        int count = 0;
        for (int row = 0; row < Side; ++row)
            for (int column = 0; column < Side; ++column)
                if (!Near(before.At(column, row), after.At(column, row), 24)) {
                    sum += glm::dvec2(column + 0.5, row + 0.5);
                    ++count;
                }
        if (count == 0) return false;
        centre = sum / double(count);
        return true;
    }
    std::shared_ptr<VolumeDepthPeel> rayCaster;
};

TEST_F(ViewPick3D, APickAtAPixelShowingAComputedMeshReturnsItWithTheHitOnItsSurface) {
    const Picture without = Frame("computed-mesh-3d-without");
    const glm::dvec3 centre(30.0, 34.0, 40.0);
    Element* ball = AddComputedBall(centre, 10.0);
    const Picture with = Frame("computed-mesh-3d-with");
    glm::dvec2 pixel(0.0);
    ASSERT_TRUE(CentreOfChange(without, with, pixel)) << "the ball is drawn";
    MouseEventArgs e(pixel.x, pixel.y, 0.0);
    glm::dvec4 hit(0.0);
    ASSERT_EQ(area->PickElement3D(e, hit), ball);
    // The hit is on the ball's surface, in world space.
    const glm::dvec3 t(area->WorldToTemplate(hit));
    EXPECT_NEAR(glm::distance(t, centre), 10.0, 0.3) << t.x << ", " << t.y << ", " << t.z;
    // A right click there releases it, which opens its menu.
    MouseEventArgs right(pixel.x, pixel.y, 0.0);
    area->OnRightClick3D(right, true);
    EXPECT_TRUE(right.consumed);
    EXPECT_EQ(releasedList, std::vector<Element*>{ball});

    MouseEventArgs corner(2.0, 2.0, 0.0);
    EXPECT_EQ(area->PickElement3D(corner, hit), nullptr);
}

TEST_F(ViewPick3D, TheFirstSurfaceAlongTheRayWinsBetweenAComputedMeshAndAStructure) {
    Frame("computed-mesh-3d-brain");
    MouseEventArgs atBrain(Side / 2.0, Side / 2.0, 0.0);
    glm::dvec4 hit(0.0);
    ASSERT_EQ(area->PickElement3D(atBrain, hit), brain) << "the brain under the centre pixel";
    const glm::dvec3 onBrain(area->WorldToTemplate(hit));

    // A small ball well inside the brain: the brain's surface comes first.
    Element* inner = AddComputedBall(onBrain + glm::normalize(glm::dvec3(64.0, 64.0, 40.0) - onBrain) * 6.0, 2.0);
    ASSERT_EQ(area->PickElement3D(atBrain, hit), brain);
    Element::SetVisible(inner, {.left = false, .right = false});

    // A ball around the brain's hit point: its surface comes first.
    Element* outer = AddComputedBall(onBrain, 8.0);
    EXPECT_EQ(area->PickElement3D(atBrain, hit), outer);
}

}  // namespace
}  // namespace bodyareascene
