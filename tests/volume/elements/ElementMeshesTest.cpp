// An element's three meshes (its own, the drawn and the working one), the
// outline colour set at attach, the queries of the working mesh with their
// sentinels, and the mesh lock that brackets a drawing pass.
#include <gtest/gtest.h>

#include <GL/glew.h>
#include <vtkBoundingBox.h>
#include <vtkImageData.h>
#include <vtkSmartPointer.h>

#include <atomic>
#include <string>
#include <thread>

#include "gl/meshes/MeshTestSupport.h"
#include "support/GLTestWindow.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementProcessState.h"
#include "volume/elements/ElementSignalCounts.h"

namespace {

using elementtest::SignalCounter;
using elementtest::SignalCounts;

const Color Black(0, 0, 0, 255);
const Color Green(0, 200, 0, 255);
const Color Blue(0, 0, 250, 255);

// Wraps a box whose six sides are all there, so its volume is the product of its edge lengths.
ComplexObject::Pointer ClosedBox(const glm::dvec3& lo, const glm::dvec3& hi) {
    return std::make_shared<ComplexObject>(meshtest::Box(lo, hi), false);
}

// Same box, but the extra true makes the mesh helper leave it open. The attach cases rely on this
// to get an outline in the element's own colour.
ComplexObject::Pointer OpenBox(const glm::dvec3& lo, const glm::dvec3& hi) {
    return std::make_shared<ComplexObject>(meshtest::Box(lo, hi, true), false);
}

// One attach: the mesh, its kind, the colour set before it, and what the
// element holds afterwards.
struct AttachStep {
    // Chooses between the closed and the open box, which decides the outline colour expected after
    // the step.
    bool closed;
    std::uint8_t kind;
    // Set just before the attach, since the outline is fixed at that moment.
    Color colourBefore;
    // Kinds add up over the steps as bits: 1 then 2 gives 3, and a further 4 gives 7.
    std::uint8_t expectedKind;
    Color expectedOutline;
};

// The steps run in order on one element, so each expectation includes the effect of the steps
// before it.
struct AttachCase {
    const char* name;
    std::vector<AttachStep> steps;
};

class AttachCases : public testing::TestWithParam<AttachCase> {};

TEST_P(AttachCases, MeshIsSharedThenMergedAndDrawnAndWorkingMeshFollowIt) {
    Element* e = Element::CreateCustom("Attached");
    // Counts from after the element was created, so the final check covers just the attaches and
    // the colour changes, which raise no signals.
    SignalCounter signals;
    std::int64_t points = 0;
    int index = 0;
    for (const AttachStep& step : GetParam().steps) {
        SCOPED_TRACE("attach " + std::to_string(index));
        // Puts the boxes side by side with a gap: x from 0 to 4, then 10 to 14, then 20 to 24.
        // They share no points, so the merged mesh has the sum of their point counts.
        const glm::dvec3 lo(10.0 * index, 0, 0), hi(10.0 * index + 4, 4, 4);
        const ComplexObject::Pointer mesh = step.closed ? ClosedBox(lo, hi) : OpenBox(lo, hi);
        e->SetColor(step.colourBefore);
        Element::AttachObject(e, mesh, step.kind);
        // Running total over the steps, compared with the element's mesh after each merge.
        points += mesh->GetPointCount();

        const ComplexObject::Pointer own = e->GetObject();
        ASSERT_TRUE(own);
        // The first attach keeps the caller's mesh by pointer. A later one builds a new merged
        // object, so the mesh passed in is not the element's own.
        if (index == 0)
            EXPECT_EQ(own, mesh);
        else
            EXPECT_NE(own, mesh);
        EXPECT_EQ(own->GetPointCount(), points);
        // Each attach points the drawn and the working mesh at the element's current mesh; the
        // same object is expected, not an equal copy.
        EXPECT_EQ(e->GetSecondaryObject(), own);
        EXPECT_EQ(e->GetWorkingObject(), own);
        EXPECT_EQ(e->GetKind(), step.expectedKind);
        EXPECT_EQ(HasElementKind(e->GetKind(), Element::KindCalculated) != 0,
                  (step.expectedKind & Element::KindCalculated) != 0);
        EXPECT_EQ(e->GetOutlineColor(), step.expectedOutline);
        double b[6];
        e->GetBounds().GetBounds(b);
        // The bounds grow with every attach: the low x stays at 0 from the first box, and the high
        // x is 4, 14 and then 24.
        EXPECT_EQ(b[0], 0.0);
        EXPECT_EQ(b[1], 10.0 * index + 4);
        ++index;
    }
    // A later colour leaves the outline as the attach set it.
    const Color outline = e->GetOutlineColor();
    e->SetColor(Color(1, 2, 3, 4));
    EXPECT_EQ(e->GetOutlineColor(), outline);
    // Compared with a default set of counts, so any signal raised by an attach or a colour change
    // would fail here.
    EXPECT_EQ(signals.Take(), SignalCounts{});
}

// The outline is black when the mesh after the attach is closed and the element's colour when it
// is open. In ReferenceThenTool two closed boxes stay closed, so Blue is ignored and black
// remains. In ClosedThenOpen the merge turns open, so the outline goes from black to Blue and the
// kind from 1 to 1 + 4 = 5.
INSTANTIATE_TEST_SUITE_P(
    Meshes, AttachCases,
    testing::Values(AttachCase{"OneClosed", {{true, Element::KindReference, Green, 1, Black}}},
                    AttachCase{"OneOpen", {{false, Element::KindTool, Green, 2, Green}}},
                    AttachCase{"ReferenceThenTool",
                               {{true, Element::KindReference, Green, 1, Black},
                                {true, Element::KindTool, Blue, 3, Black}}},
                    // The union of a closed and an open box is open.
                    AttachCase{"ClosedThenOpen",
                               {{true, Element::KindReference, Green, 1, Black},
                                {false, Element::KindCalculated, Blue, 5, Blue}}},
                    AttachCase{"ThreeKinds",
                               {{false, Element::KindReference, Green, 1, Green},
                                {false, Element::KindTool, Blue, 3, Blue},
                                {false, Element::KindCalculated, Green, 7, Green}}}),
    [](const testing::TestParamInfo<AttachCase>& info) { return std::string(info.param.name); });

// Each static function takes a null element or mesh as a request to do nothing. The kind is
// checked too: a refused attach must not leave KindTool behind on an element without a mesh.
TEST(ElementMeshes, NullElementOrMeshChangesNothing) {
    Element* e = Element::CreateCustom("Untouched");
    Element::AttachObject(e, nullptr, Element::KindTool);
    Element::AttachObject(nullptr, ClosedBox(glm::dvec3(0), glm::dvec3(1)), Element::KindTool);
    Element::DetachObject(nullptr);
    Element::SetWorkingObject(nullptr, ClosedBox(glm::dvec3(0), glm::dvec3(1)));
    Element::ResetWorkingObject(nullptr);
    EXPECT_EQ(e->GetKind(), 0);
    EXPECT_FALSE(e->GetObject());
    // The locked getters answer a null element with an empty pointer, so a caller can test the
    // result alone.
    EXPECT_FALSE(Element::GetObjectLocked(nullptr));
    EXPECT_FALSE(Element::GetSecondaryObjectLocked(nullptr));
    EXPECT_FALSE(Element::GetWorkingObjectLocked(nullptr));
}

TEST(ElementMeshes, WorkingMeshIsReplacedAloneAndResetToTheMesh) {
    Element* e = Element::CreateCustom("Working");
    const auto mesh = ClosedBox(glm::dvec3(0), glm::dvec3(2));
    const auto displaced = ClosedBox(glm::dvec3(0), glm::dvec3(3));
    Element::AttachObject(e, mesh, Element::KindReference);

    // Replaces the working mesh and leaves the other two as they were, which the three locked
    // getters confirm by pointer.
    Element::SetWorkingObject(e, displaced);
    EXPECT_EQ(Element::GetObjectLocked(e), mesh);
    EXPECT_EQ(Element::GetSecondaryObjectLocked(e), mesh);
    EXPECT_EQ(Element::GetWorkingObjectLocked(e), displaced);
    // The volume follows the working mesh: 3 x 3 x 3 = 27 while it is displaced, and 2 x 2 x 2 = 8
    // once it is reset to the element's own mesh.
    EXPECT_NEAR(e->GetVolume(), 27.0, 1e-9);

    Element::ResetWorkingObject(e);
    EXPECT_EQ(e->GetWorkingObject(), mesh);
    EXPECT_NEAR(e->GetVolume(), 8.0, 1e-9);
}

TEST(ElementMeshes, DetachReleasesTheThreeMeshesAndKeepsKindBoundsAndColours) {
    Element* e = Element::CreateCustom("Detached");
    e->SetColor(Green);
    Element::AttachObject(e, OpenBox(glm::dvec3(1), glm::dvec3(5)), Element::KindTool);
    // Gives the working mesh an object of its own, so the detach has to release it separately from
    // the other two.
    Element::SetWorkingObject(e, ClosedBox(glm::dvec3(0), glm::dvec3(1)));
    e->SetTableColor(Blue);
    Element::DetachObject(e);
    EXPECT_FALSE(e->GetObject());
    EXPECT_FALSE(e->GetSecondaryObject());
    EXPECT_FALSE(e->GetWorkingObject());
    EXPECT_EQ(e->GetKind(), Element::KindTool);
    double b[6];
    e->GetBounds().GetBounds(b);
    // Low x and high z of the attached box, which ran from 1 to 5. Neither the working mesh, set
    // from 0 to 1, nor the detach changed the bounds.
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[5], 5.0);
    EXPECT_EQ(e->GetColor(), Green);
    EXPECT_EQ(e->GetOutlineColor(), Green);
    EXPECT_EQ(e->GetTableColor(), Blue);
    // An element without a mesh must also leave the mesh list, though the element itself lives on.
    const auto meshes = Element::GetMeshList();
    EXPECT_EQ(std::count(meshes.begin(), meshes.end(), e), 0);
}

TEST(ElementMeshQueries, WithoutAWorkingMeshGiveTheSentinels) {
    Element* e = Element::CreateCustom("No mesh");
    // Preset to a recognisable value, because without a mesh FindClosestPoint leaves the squared
    // distance untouched. Callers have to recognise the miss by the returned point, whose
    // coordinates are all the largest float.
    double squared = 42;
    const glm::dvec3 closest = e->FindClosestPoint(glm::dvec3(1, 2, 3), squared);
    EXPECT_EQ(closest, glm::dvec3(3.4028234663852886e38));
    EXPECT_EQ(squared, 42);
    glm::dvec3 x(7);
    double t = 9;
    EXPECT_FALSE(e->IntersectWithLine(glm::dvec3(-1), glm::dvec3(1), x, t));
    EXPECT_EQ(x, glm::dvec3(3.4028234663852886e38));
    // Unlike the squared distance above, t is written on a miss: it goes from 9 to 0, and x gets
    // the largest float in each coordinate.
    EXPECT_EQ(t, 0);
    // Even a large radius gives false, since there is no surface to measure from.
    EXPECT_FALSE(e->IsNear(glm::dvec3(0), 100));
    EXPECT_EQ(e->GetVolume(), 0);
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(4, 4, 4);
    image->AllocateScalars(VTK_FLOAT, 1);
    EXPECT_FALSE(e->Rasterize(image, glm::dmat4(1.0)));
    EXPECT_EQ(e->GetSamplesPassed(), 0u);

    // Attached and detached again: the sentinels come back.
    Element::AttachObject(e, ClosedBox(glm::dvec3(0), glm::dvec3(2)), Element::KindTool);
    Element::DetachObject(e);
    squared = 42;
    EXPECT_EQ(e->FindClosestPoint(glm::dvec3(5), squared), glm::dvec3(3.4028234663852886e38));
    EXPECT_EQ(squared, 42);
}

TEST(ElementMeshQueries, GoToTheWorkingMesh) {
    Element* e = Element::CreateCustom("Queried");
    Element::AttachObject(e, ClosedBox(glm::dvec3(0), glm::dvec3(2)), Element::KindReference);
    // The working mesh moved away: every query follows it.
    Element::SetWorkingObject(e, ClosedBox(glm::dvec3(10, 0, 0), glm::dvec3(12, 2, 2)));

    double squared = -1;
    // The probe is 2 in front of the face at x = 10, so the squared distance is 4. The attached
    // box, at 0 to 2, would have given 6 and 36.
    EXPECT_EQ(e->FindClosestPoint(glm::dvec3(8, 1, 1), squared), glm::dvec3(10, 1, 1));
    EXPECT_NEAR(squared, 4.0, 1e-9);
    // The middle of the moved box is 1 away from each face, more than the radius of 0.5, so a
    // point inside counts as near. The next check asks at the middle of the attached box, which no
    // longer answers.
    EXPECT_TRUE(e->IsNear(glm::dvec3(11, 1, 1), 0.5));
    EXPECT_FALSE(e->IsNear(glm::dvec3(1, 1, 1), 0.5));
    glm::dvec3 x;
    double t = -1;
    // The line runs from x = 0 to 20 and enters the working mesh at x = 10, so t, the fraction of
    // the line, is 0.5.
    ASSERT_TRUE(e->IntersectWithLine(glm::dvec3(0, 1, 1), glm::dvec3(20, 1, 1), x, t));
    EXPECT_NEAR(x.x, 10.0, 1e-6);
    EXPECT_NEAR(t, 0.5, 1e-6);
    EXPECT_NEAR(e->GetVolume(), 8.0, 1e-9);
}

TEST(ElementMeshQueries, OpenWorkingMeshHasTheOpenVolumeAndNoRaster) {
    Element* e = Element::CreateCustom("Open");
    // A new object is measured as closed; once known open, its volume is
    // the open mark.
    const auto open = OpenBox(glm::dvec3(0), glm::dvec3(2));
    open->SetMesh(meshtest::Box(glm::dvec3(0), glm::dvec3(2), true), false);
    ASSERT_FALSE(open->IsClosed());
    Element::AttachObject(e, open, Element::KindTool);
    // An open mesh gives this fixed mark and not the 8 its edges would suggest, so the value must
    // not be read as a measured volume.
    EXPECT_EQ(e->GetVolume(), 0.01);
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(4, 4, 4);
    image->AllocateScalars(VTK_FLOAT, 1);
    EXPECT_FALSE(e->Rasterize(image, glm::dmat4(1.0)));
}

TEST(ElementMeshQueries, RasterizeUsesTheDrawnMesh) {
    Element* e = Element::CreateCustom("Raster");
    Element::AttachObject(e, ClosedBox(glm::dvec3(0.5), glm::dvec3(2.5)), Element::KindReference);
    // An open working mesh would give no raster: the drawn one does.
    Element::SetWorkingObject(e, OpenBox(glm::dvec3(0), glm::dvec3(2)));
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(4, 4, 4);
    image->AllocateScalars(VTK_FLOAT, 1);
    float* values = static_cast<float*>(image->GetScalarPointer());
    // Fills all 4 x 4 x 4 = 64 voxels with 1, so a voxel that the mesh covers can keep its value
    // and one outside it shows up as 0.
    for (int i = 0; i < 64; ++i) values[i] = 1.0f;
    const vtkSmartPointer<vtkImageData> raster = e->Rasterize(image, glm::dmat4(1.0));
    ASSERT_TRUE(raster);
    // With the identity matrix and the image's default spacing and origin, voxel indices are
    // positions. Voxel (1, 1, 1) lies inside the drawn box from 0.5 to 2.5, and (3, 3, 3) lies
    // outside it.
    EXPECT_EQ(raster->GetScalarComponentAsDouble(1, 1, 1, 0), 1.0);
    EXPECT_EQ(raster->GetScalarComponentAsDouble(3, 3, 3, 0), 0.0);
}

TEST(ElementMeshLock, HeldAcrossAPassWithTheMeshArraysOn) {
    // Has to come first, because the lock and the checks below read and change OpenGL state, which
    // needs a current context.
    testsupport::TestWindow();
    Element* e = Element::CreateCustom("Drawn");
    Element::AttachObject(e, ClosedBox(glm::dvec3(0), glm::dvec3(1)), Element::KindReference);
    Element::LockMeshes();
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_TRUE(glIsEnabled(GL_PRIMITIVE_RESTART));
    // The pass may read meshes: the lock is recursive.
    EXPECT_TRUE(e->GetSecondaryObject());
    bool otherThreadGotIt = true;
    // Tries from another thread, because the thread that holds a recursive lock would be let in
    // again and the try would prove nothing.
    std::thread([&] {
        otherThreadGotIt = ElementState().meshLock.try_lock();
        // If the try did succeed, the lock is given back on the thread that took it; otherwise it
        // would stay owned by a thread that has ended.
        if (otherThreadGotIt) ElementState().meshLock.unlock();
    }).join();
    EXPECT_FALSE(otherThreadGotIt);
    Element::UnlockMeshes();
    EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
    // The same try again after the unlock: one UnlockMeshes must release the lock fully, also
    // after the read made during the pass.
    std::thread([&] {
        otherThreadGotIt = ElementState().meshLock.try_lock();
        if (otherThreadGotIt) ElementState().meshLock.unlock();
    }).join();
    EXPECT_TRUE(otherThreadGotIt);
}

}  // namespace
