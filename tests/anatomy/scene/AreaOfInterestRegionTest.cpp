// Areas of interest: an outline fitted to a plane and extruded into a closed
// slab centred on it, outlines that enclose nothing, and the body area's
// finishing and clearing of areas with drawing B, the custom-object group
// and the list.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkMassProperties.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include <glm/geometric.hpp>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "anatomy/scene/RegionFromPoints.h"
#include "anatomy/support/BodyAreaFixture.h"
#include "support/LogCapture.h"
#include "volume/elements/Element.h"

namespace {

using bodyareatest::BodyAreaFixture;
using bodyareatest::Definition;

// The enclosed volume by VTK's own measure, independent of the mesh class.
double MeasuredVolume(const ComplexObject::Pointer& mesh) {
    // vtkMassProperties works on triangles alone, so other polygons of the mesh are split first.
    // The figure means something only for a closed surface, which the tests check separately.
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputData(mesh->GetMesh());
    auto mass = vtkSmartPointer<vtkMassProperties>::New();
    mass->SetInputConnection(triangles->GetOutputPort());
    mass->Update();
    return mass->GetVolume();
}

std::vector<glm::dvec3> MeshPoints(const ComplexObject::Pointer& mesh) {
    std::vector<glm::dvec3> points;
    vtkPolyData* data = mesh->GetMesh();
    for (vtkIdType i = 0; i < data->GetNumberOfPoints(); ++i) {
        double p[3];
        data->GetPoint(i, p);
        points.emplace_back(p[0], p[1], p[2]);
    }
    return points;
}

// An L-shaped outline of area 400 on the slice z = 10.
const std::vector<glm::dvec3> AxialL{{0, 0, 10}, {20, 0, 10}, {20, 10, 10}, {10, 10, 10}, {10, 30, 10}, {0, 30, 10}};
const glm::dvec3 VoxelSize{0.5, 0.5, 2.0};

TEST(RegionFromPoints, AnAxialOutlineBecomesAClosedSlabCentredOnItsSlice) {
    // The length of a voxel's diagonal: sqrt(0.25 + 0.25 + 4) = 2.1213.
    const double thickness = glm::length(VoxelSize);
    ASSERT_NEAR(thickness, 2.1213, 1e-4);
    const ComplexObject::Pointer slab = RegionFromPoints(AxialL, thickness * glm::dvec3(0, 0, 1));
    ASSERT_TRUE(slab);
    EXPECT_TRUE(slab->IsClosed());
    double box[6];
    slab->GetBounds().GetBounds(box);
    // The slab reaches half its thickness to both sides of the slice, about 8.939 to 11.061.
    // Extruding to one side would give the same volume but fail here.
    EXPECT_NEAR(box[4], 10.0 - thickness / 2, 1e-5);
    EXPECT_NEAR(box[5], 10.0 + thickness / 2, 1e-5);
    EXPECT_NEAR(box[0], 0.0, 1e-5);
    EXPECT_NEAR(box[1], 20.0, 1e-5);
    EXPECT_NEAR(box[3], 30.0, 1e-5);
    // About 848.5, give or take 8.5. The outline has a notch: its convex hull has area 500, so a
    // slab that filled the notch would be 25 percent too large and fail.
    EXPECT_NEAR(MeasuredVolume(slab), 400.0 * thickness, 0.01 * 400.0 * thickness);
    EXPECT_NEAR(slab->GetVolume(), 400.0 * thickness, 0.01 * 400.0 * thickness);
}

TEST(RegionFromPoints, ATiltedOutlineIsExtrudedAlongItsFittedNormal) {
    // A 10 x 10 square on the plane through (5, 5, 5) with normal
    // (-1, 0, 1) / sqrt 2, given the 3D view's (1, 1, 1) as direction: every
    // point of the slab lies half the thickness from that plane.
    const glm::dvec3 centre(5, 5, 5), across = glm::normalize(glm::dvec3(1, 0, 1)), up(0, 1, 0);
    const glm::dvec3 normal = glm::normalize(glm::dvec3(-1, 0, 1));
    std::vector<glm::dvec3> square;
    for (const auto& [a, b] : std::vector<std::pair<double, double>>{{-5, -5}, {5, -5}, {5, 5}, {-5, 5}})
        square.push_back(centre + a * across + b * up);
    const double s = glm::length(VoxelSize);
    // This direction lies in the plane of the square: (1, 1, 1) dot (-1, 0, 1) is 0, so extruding
    // along it would give a flat shape. Its length is also 3.674, not 2.1213, yet the slab must be
    // s thick along the fitted normal.
    const ComplexObject::Pointer slab = RegionFromPoints(square, s * glm::dvec3(1, 1, 1));
    ASSERT_TRUE(slab);
    EXPECT_TRUE(slab->IsClosed());
    // The absolute value admits both faces. Each point must lie about 1.061 from the plane, so a
    // point left on the plane itself fails.
    for (const glm::dvec3& p : MeshPoints(slab)) EXPECT_NEAR(std::abs(glm::dot(normal, p - centre)), s / 2, 1e-4);
    EXPECT_NEAR(MeasuredVolume(slab), 100.0 * s, 0.01 * 100.0 * s);
}

struct NoRegionCase {
    const char* name;
    std::vector<glm::dvec3> points;
    // Tells apart two ways of getting no region: the cases with fewer than three points log
    // "Points == Empty", while those with enough points but no usable outline return without that
    // line.
    bool logsEmpty;
};

void PrintTo(const NoRegionCase& c, std::ostream* out) { *out << c.name; }

class RegionFromPointsNone : public testing::TestWithParam<NoRegionCase> {};

TEST_P(RegionFromPointsNone, OutlinesThatEncloseNothingGiveNoRegion) {
    testsupport::LogCapture log;
    EXPECT_FALSE(RegionFromPoints(GetParam().points, glm::dvec3(0, 0, 2)));
    // Compares in both directions, so the message must also be absent where the case does not
    // expect it.
    EXPECT_EQ(log.HasMessage("Points == Empty"), GetParam().logsEmpty);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RegionFromPointsNone,
    testing::Values(NoRegionCase{"NoPoints", {}, true}, NoRegionCase{"TwoPoints", {{0, 0, 0}, {5, 0, 0}}, true},
                    NoRegionCase{"ThreeCollinearPoints", {{0, 0, 0}, {5, 0, 0}, {10, 0, 0}}, false},
                    NoRegionCase{"FiveCollinearPoints", {{0, 0, 1}, {1, 1, 1}, {2, 2, 1}, {3, 3, 1}, {4, 4, 1}}, false},
                    NoRegionCase{"ThreeDistinctOfSix", {{0, 0, 0}, {5, 0, 0}, {0, 5, 0}, {0, 0, 0}, {5, 0, 0}, {0, 5, 0}},
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// A body area with voxels 0.5 x 0.5 and slices 2 thick.
class AreasOfInterest : public BodyAreaFixture {
protected:
    void SetUp() override {
        // The base class has to set up first, as the line below builds on its fixture.
        BodyAreaFixture::SetUp();
        SetUpFrom(Definition{9, 1, 10, 2.0, {256.0, 256.0, 20.0}, {1, 2, 3}});
        // Connected after the body area is set up, so changes signalled during that are not
        // counted. The signal is reached through the class and not through this area, so the
        // connection must end with the fixture.
        changed = BodyArea::AreasOfInterestChanged().connect([this] { ++changes; });
    }

    void Draw(const std::vector<glm::dvec3>& outline) {
        // Needed before each outline, because finishing an area switches the stroke off again.
        area->SetAreaOfInterestStroke(true);
        for (const glm::dvec3& p : outline) area->AddAreaOfInterestPoint(glm::vec3(p));
    }

    // The L on slice 10 and a square on slice 4.
    void FinishTwoAreas() {
        Draw(AxialL);
        // Finishing clears the drawing, so this must come before the second outline; otherwise the
        // points of both would run into one. The w of 0 marks the vector as a direction.
        area->FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));
        Draw({{40, 40, 4}, {60, 40, 4}, {60, 60, 4}, {40, 60, 4}});
        area->FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));
    }

    // Disconnects when the fixture is destroyed. A plain connection would leave the signal holding
    // a lambda with a dangling this pointer.
    boost::signals2::scoped_connection changed;
    int changes = 0;
};

TEST_F(AreasOfInterest, FinishingTurnsDrawingBIntoAShownAreaInTheCustomObjects) {
    const Color colour(10, 200, 30, 255);
    area->SetAreaOfInterestColor(colour);
    EXPECT_EQ(area->GetAreaOfInterestDrawing().GetColor(), colour);
    // Setting the colour must reach the shared settings as well as the drawing, and the finished
    // element takes the same colour below.
    EXPECT_EQ(CurrentSettings.Copy().AreaOfInterestColor, colour);
    Draw(AxialL);
    // Started after the drawing is done, so the two lines counted at the end come from finishing
    // alone.
    testsupport::LogCapture log;
    area->FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));

    const std::vector<Element*> areas = area->GetAreasOfInterest().GetElements();
    ASSERT_EQ(areas.size(), 1u);
    Element* made = areas[0];
    EXPECT_EQ(made->GetName(), "QUV Region of Interest");
    EXPECT_EQ(made->GetColor(), colour);
    EXPECT_TRUE(made->shownLeft);
    EXPECT_TRUE(made->shownRight);
    EXPECT_EQ(made->GetKind(), Element::KindTool);
    // Contains gives back the element it found, so this checks that the group holds this very
    // object under the uid.
    EXPECT_EQ(area->GetCustomObjects().Contains(made->GetUid()), made);
    const ComplexObject::Pointer slab = made->GetObject();
    ASSERT_TRUE(slab);
    double box[6];
    slab->GetBounds().GetBounds(box);
    // The thickness is the voxel diagonal again, 2.1213, and the next line checks that the middle
    // stays on slice 10.
    EXPECT_NEAR(box[5] - box[4], glm::length(VoxelSize), 1e-5);
    EXPECT_NEAR((box[5] + box[4]) / 2, 10.0, 1e-5);

    ASSERT_EQ(area->GetAreasOfInterest().GetResults().size(), 1u);
    // Each area has a place in the results from the start, empty until answers are stored. That
    // keeps the results in step with the elements.
    EXPECT_TRUE(area->GetAreasOfInterest().GetResults()[0].empty()) << "answers wait for the first query";
    EXPECT_TRUE(area->GetAreaOfInterestDrawing().GetLastStroke().empty()) << "drawing B is cleared";
    EXPECT_FALSE(area->IsAreaOfInterestStroke());
    EXPECT_EQ(changes, 1);
    const std::vector<std::string> messages = log.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "FinalizeDrawnElement"), 2);
}

TEST_F(AreasOfInterest, AnOutlineThatEnclosesNothingMakesNoAreaButIsCleared) {
    Draw({{0, 0, 10}, {5, 0, 10}, {10, 0, 10}});
    area->FinishAreaOfInterest(glm::dvec4(0, 0, 1, 0));
    EXPECT_TRUE(area->GetAreasOfInterest().GetElements().empty());
    EXPECT_TRUE(area->GetAreasOfInterest().GetResults().empty());
    EXPECT_EQ(area->GetCustomObjects().GetElementCount(), 0u);
    EXPECT_TRUE(area->GetAreaOfInterestDrawing().GetLastStroke().empty());
    // The signal is raised once even though no area was made: the drawing has been cleared all the
    // same.
    EXPECT_EQ(changes, 1);
}

TEST_F(AreasOfInterest, ClearingTakesEveryAreaOutAndDropsItsMesh) {
    FinishTwoAreas();
    // The pointers are copied before the clearing, since the list is empty afterwards. They can
    // still be followed below because the elements remain in the registry.
    const std::vector<Element*> areas = area->GetAreasOfInterest().GetElements();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(area->GetCustomObjects().GetElementCount(), 2u);

    area->ClearAreasOfInterest();
    EXPECT_TRUE(area->GetAreasOfInterest().GetElements().empty());
    EXPECT_TRUE(area->GetAreasOfInterest().GetResults().empty());
    EXPECT_EQ(area->GetCustomObjects().GetElementCount(), 0u);
    for (Element* gone : areas) {
        EXPECT_FALSE(gone->GetObject()) << "the mesh is dropped";
        EXPECT_EQ(Element::Find(gone->GetUid()), gone) << "the element stays in the registry";
    }
    // Two areas finished and one clearing make three signals, so clearing both areas signals once
    // and not once per area.
    EXPECT_EQ(changes, 3);
}

TEST_F(AreasOfInterest, AnswersAreStoredAtEveryAreaOfTheUid) {
    FinishTwoAreas();
    AreaOfInterestList& list = area->GetAreasOfInterest();
    const std::vector<Element*> areas = list.GetElements();
    // The answers are addressed by uid and not by position. Using the second area shows that they
    // land at its place, with the first left empty.
    list.SetResults(areas[1]->GetUid(), {{3, areas[0], std::nullopt}});
    const auto results = list.GetResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_TRUE(results[0].empty());
    ASSERT_EQ(results[1].size(), 1u);
    EXPECT_EQ(results[1][0].element, areas[0]);
}

}  // namespace
