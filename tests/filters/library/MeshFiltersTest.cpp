// "Isosurface (Marching Cubes)" and "Mesh Export for 3D Printing" on a
// smooth ball phantom: closed surfaces of the ball's size and volume, the
// largest-piece switch, the shell's two skins and half-voxel shift, the
// erosion kernels, the phantom chest's hollow wall read back from its STL,
// the element's name, colour and growth, the empty cases,
// and the placement of a turned volume.
#include <GL/glew.h>
#include <unistd.h>
#include <gtest/gtest.h>
#include <vtkBoundingBox.h>
#include <vtkCleanPolyData.h>
#include <vtkDataArray.h>
#include <vtkMassProperties.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataConnectivityFilter.h>
#include <vtkSmartPointer.h>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <ostream>
#include <vector>

#include "filters/library/MeshFilterRun.h"
#include "filters/support/MeshFilterFixture.h"
#include "gl/meshes/ComplexObject.h"
#include "support/StlFacts.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementGroup.h"

namespace {

using filtertest::Ball;
using filtertest::OpenEdgeCount;

constexpr const char* kIsosurfaceName = "Marching Cubes [Isosurface=0.100000]";
constexpr const char* kShellName = "Marching Cubes [Isosurface=0.100000, Wall Thickness=6.000000]";

class MeshFilters : public filtertest::MeshFilterFixture {
protected:
    static void RunIsosurface(const char* input, const char* iso = "0.1", const char* largest = "1") {
        Run("Isosurface (Marching Cubes)", {{"Input", input},
                                            {"Isosurface Value", iso},
                                            {"Largest Component", largest},
                                            {"Isosurface Color", "FF8000FF"}});
    }
    static void RunShell(const char* input, const char* wallFraction = "0.240000", const char* largest = "1") {
        Run("Mesh Export for 3D Printing", {{"Input", input},
                                            {"Isosurface Value", "0.1"},
                                            {"Wall Thickness", wallFraction},
                                            {"Largest Component", largest},
                                            {"Isosurface Color", "FF8000FF"}});
    }
};

// The connected pieces.
int RegionCount(vtkPolyData* mesh) {
    auto regions = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    regions->SetInputData(mesh);
    regions->SetExtractionModeToAllRegions();
    regions->Update();
    return regions->GetNumberOfExtractedRegions();
}

// The mean distance from centre of each connected piece's points.
std::vector<double> RegionMeanDistances(vtkPolyData* mesh, const glm::dvec3& centre) {
    auto regions = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    regions->SetInputData(mesh);
    regions->SetExtractionModeToAllRegions();
    regions->ColorRegionsOn();
    regions->Update();
    vtkPolyData* out = regions->GetOutput();
    vtkDataArray* ids = out->GetPointData()->GetArray("RegionId");
    std::vector<double> sums(std::size_t(regions->GetNumberOfExtractedRegions()), 0.0);
    std::vector<double> counts(sums.size(), 0.0);
    if (!ids) return {};
    for (vtkIdType i = 0; i < out->GetNumberOfPoints(); ++i) {
        double p[3];
        out->GetPoint(i, p);
        const auto region = std::size_t(ids->GetTuple1(i));
        if (region >= sums.size()) continue;
        sums[region] += glm::length(glm::dvec3(p[0], p[1], p[2]) - centre);
        counts[region] += 1.0;
    }
    std::vector<double> means;
    for (std::size_t r = 0; r < sums.size(); ++r)
        if (counts[r] > 0.0) means.push_back(sums[r] / counts[r]);
    return means;
}

// ---- the isosurface of the ball

struct SpacingCase {
    const char* label;
    glm::dvec3 spacing;
    glm::ivec3 size;
    // Of the analytic volume: coarse slices cut more off the curved surface.
    double volumeTolerance;
    // The shell's wall as the slider's fraction of 25 mm, and in millimetres.
    const char* wallFraction;
    double wall;
};
void PrintTo(const SpacingCase& c, std::ostream* out) { *out << c.label; }

class BallSurface : public MeshFilters, public ::testing::WithParamInterface<SpacingCase> {
protected:
    // Radius 10 voxels of the coarsest axis, in the middle of the grid.
    Ball TheBall() const {
        const SpacingCase& c = GetParam();
        const double radius = 10.0 * std::max({c.spacing.x, c.spacing.y, c.spacing.z});
        return {glm::dvec3(c.size - 1) * c.spacing * 0.5, radius};
    }
};

TEST_P(BallSurface, IsClosedWithTheSpheresBoxAndVolume) {
    const SpacingCase& c = GetParam();
    const Ball ball = TheBall();
    const auto ct = AddPhantom("CT", c.size, c.spacing, {ball});
    RunIsosurface("CT");
    const auto mesh = MeshOf(*ct, kIsosurfaceName);
    ASSERT_NE(mesh, nullptr);
    ASSERT_NE(mesh->GetMesh(), nullptr);
    EXPECT_EQ(OpenEdgeCount(mesh->GetMesh()), 0);
    const vtkBoundingBox box = mesh->GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(box.GetMinPoint()[axis], ball.centre[axis] - ball.radius, c.spacing[axis]) << "axis " << axis;
        EXPECT_NEAR(box.GetMaxPoint()[axis], ball.centre[axis] + ball.radius, c.spacing[axis]) << "axis " << axis;
    }
    // Linear interpolation of the ramp cuts a little off the curved surface
    // between grid points.
    auto mass = vtkSmartPointer<vtkMassProperties>::New();
    mass->SetInputData(mesh->GetMesh());
    mass->Update();
    const double sphere = 4.0 / 3.0 * glm::pi<double>() * std::pow(ball.radius, 3.0);
    EXPECT_NEAR(mass->GetVolume(), sphere, c.volumeTolerance * sphere);
}

TEST_P(BallSurface, ShellHasTwoSkinsTheInnerTheWallFurtherIn) {
    const SpacingCase& c = GetParam();
    const Ball ball = TheBall();
    // Below 1 everywhere: the core's values fall below 0 after the
    // subtraction, through 0 as well as through the iso value.
    const auto ct = AddPhantom("CT", c.size, c.spacing, {ball}, 0.9);
    RunShell("CT", c.wallFraction, "0");
    const auto mesh =
        MeshOf(*ct, "Marching Cubes [Isosurface=0.100000, Wall Thickness=" + String::Format("%f", c.wall) + "]");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(OpenEdgeCount(mesh->GetMesh()), 0);
    // The outer skin about r and the inner about r - wall from the centre,
    // within a voxel of the coarsest axis. The shell has one contour, at the
    // iso value: one inner skin, not a second at the level 0 beside it. On
    // coarse slices the wall leaves small crumbs on the outer sphere, which
    // stay with Largest Component off: every piece lies on one of the two
    // spheres.
    const glm::dvec3 shifted = ball.centre + c.spacing * 0.5;
    const double voxel = std::max({c.spacing.x, c.spacing.y, c.spacing.z});
    int outer = 0, inner = 0;
    for (double mean : RegionMeanDistances(mesh->GetMesh(), shifted)) {
        if (std::abs(mean - ball.radius) < voxel)
            ++outer;
        else if (std::abs(mean - (ball.radius - c.wall)) < voxel)
            ++inner;
        else
            ADD_FAILURE() << "a piece at mean distance " << mean;
    }
    EXPECT_GE(outer, 1);
    EXPECT_EQ(inner, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BallSurface,
    ::testing::Values(SpacingCase{"Isotropic07", {0.7, 0.7, 0.7}, {28, 28, 28}, 0.03, "0.160000", 4.0},
                      SpacingCase{"Anisotropic", {0.5, 0.5, 2.0}, {96, 96, 24}, 0.05, "0.240000", 6.0}),
    [](const ::testing::TestParamInfo<SpacingCase>& info) { return std::string(info.param.label); });

// ---- the largest-piece switch

struct PieceCase {
    const char* label;
    const char* largest;
    int regions;
};
void PrintTo(const PieceCase& c, std::ostream* out) { *out << c.label; }

class SecondBlob : public MeshFilters, public ::testing::WithParamInterface<PieceCase> {};

TEST_P(SecondBlob, StaysOnlyWithLargestComponentOff) {
    const auto ct = AddPhantom("CT", {32, 20, 20}, {1, 1, 1}, {{{10, 10, 10}, 6.0}, {{25, 10, 10}, 3.0}});
    RunIsosurface("CT", "0.1", GetParam().largest);
    const auto mesh = MeshOf(*ct, kIsosurfaceName);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(RegionCount(mesh->GetMesh()), GetParam().regions);
    // The small ball reaches x = 28; without it the box ends near 16.
    const double right = mesh->GetBounds().GetMaxPoint()[0];
    if (GetParam().regions == 2)
        EXPECT_NEAR(right, 28.0, 1.0);
    else
        EXPECT_NEAR(right, 16.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(Table, SecondBlob, ::testing::Values(PieceCase{"Off", "0", 2}, PieceCase{"On", "1", 1}),
                         [](const ::testing::TestParamInfo<PieceCase>& info) { return std::string(info.param.label); });

// A chest in small: a body ball of radius 24 holding a lung cavity of
// radius 15, and in the cavity a sponge of one-voxel bars every other voxel
// (radius 14): one connected piece with more cells than the body's outer
// surface but little volume inside it. Largest Component keeps the outer
// body surface, for the isosurface and for the export's shell with its
// default 6 mm wall: its bounds are the body's within a voxel. The shell
// keeps the body's whole wall, 9 mm thick here (no core is left): its outer
// skin and its skin around the cavity, two pieces.
class ChestPhantom : public MeshFilters, public ::testing::WithParamInterface<const char*> {
protected:
    static constexpr int kSize = 56;
    static constexpr double kCentre = 27.5, kBody = 24.0, kCavity = 15.0, kSponge = 14.0;
    BasicVolumeTexture::Pointer AddChest(const char* name) {
        std::vector<float> values(std::size_t(kSize) * kSize * kSize, 0.0f);
        std::size_t i = 0;
        for (int z = 0; z < kSize; ++z)
            for (int y = 0; y < kSize; ++y)
                for (int x = 0; x < kSize; ++x) {
                    const double r = glm::length(glm::dvec3(x, y, z) - kCentre);
                    const bool bar = (x % 2 == 0 && y % 2 == 0) || (y % 2 == 0 && z % 2 == 0) ||
                                     (x % 2 == 0 && z % 2 == 0);
                    values[i++] = (r < kSponge && bar) || (r >= kCavity && r < kBody) ? 1.0f : 0.0f;
                }
        auto volume = MakeVoxels(name, glm::ivec3(kSize), values);
        Scans()->AddVolume(volume);
        EXPECT_TRUE(volume->CreateGLTextures());
        return volume;
    }
    bool Shell() const { return std::string(GetParam()) == "Shell"; }
    void RunOn(const char* input, const char* largest) {
        if (Shell())
            RunShell(input, "0.240000", largest);
        else
            RunIsosurface(input, "0.5", largest);
    }
    ComplexObject::Pointer Mesh(BasicVolumeTexture& volume) const {
        return MeshOf(volume, Shell() ? kShellName : "Marching Cubes [Isosurface=0.500000]");
    }
};

TEST_P(ChestPhantom, LargestComponentKeepsTheOuterBodySurface) {
    // Every piece first: the one with the most cells lies inside the body.
    const auto all = AddChest("All Pieces");
    RunOn("All Pieces", "0");
    const auto pieces = Mesh(*all);
    ASSERT_NE(pieces, nullptr);
    auto regions = vtkSmartPointer<vtkPolyDataConnectivityFilter>::New();
    regions->SetInputData(pieces->GetMesh());
    regions->SetExtractionModeToLargestRegion();
    auto alone = vtkSmartPointer<vtkCleanPolyData>::New();
    alone->SetInputConnection(regions->GetOutputPort());
    alone->Update();
    double mostCells[6];
    alone->GetOutput()->GetBounds(mostCells);
    EXPECT_GT(mostCells[0], kCentre - kCavity) << "the piece of most cells is the sponge";

    const auto chest = AddChest("Chest");
    RunOn("Chest", "1");
    const auto mesh = Mesh(*chest);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(RegionCount(mesh->GetMesh()), Shell() ? 2 : 1);
    const vtkBoundingBox bounds = mesh->GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds.GetMinPoint()[axis], kCentre - kBody, 1.0) << "axis " << axis;
        EXPECT_NEAR(bounds.GetMaxPoint()[axis], kCentre + kBody, 1.0) << "axis " << axis;
    }
    EXPECT_EQ(OpenEdgeCount(mesh->GetMesh()), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, ChestPhantom, ::testing::Values("Isosurface", "Shell"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

// ---- the phantom chest's shell

// A torso: a box of 260 x 200 x 110 mm on a 1 mm grid whose values ramp
// from 0 to 1 over 2 mm across its faces (the 0.1 isosurface is the box),
// holding two lungs (balls of radius 40 mm, 0 inside, ramping back up out
// of them) 45 mm and more from the skin, with a speck of tissue in each.
// The export with its defaults gives the body's hollow 6 mm wall: the
// outer skin and the inner one, both closed; the lungs' own walls and the
// specks lie apart from it inside the hollow and go. What the skins enclose
// differs by the wall's volume, about the skin's area times the wall.
class PhantomChestShell : public MeshFilters {
protected:
    static constexpr int kX = 270, kY = 210, kZ = 120;
    BasicVolumeTexture::Pointer AddTorso(const char* name) {
        const glm::dvec3 centre = glm::dvec3(kX - 1, kY - 1, kZ - 1) * 0.5;
        const glm::dvec3 half(130.0, 100.0, 55.0);
        const glm::dvec3 lungs[2] = {centre - glm::dvec3(55, 0, 0), centre + glm::dvec3(55, 0, 0)};
        std::vector<float> values(std::size_t(kX) * kY * kZ);
        std::size_t i = 0;
        for (int z = 0; z < kZ; ++z)
            for (int y = 0; y < kY; ++y)
                for (int x = 0; x < kX; ++x) {
                    const glm::dvec3 p(x, y, z);
                    const glm::dvec3 d = half - glm::abs(p - centre);
                    double inside = std::min({d.x, d.y, d.z});
                    double speck = -1e9;
                    for (const glm::dvec3& lung : lungs) {
                        inside = std::min(inside, glm::length(p - lung) - 40.0);
                        speck = std::max(speck, 5.0 - glm::length(p - lung));
                    }
                    values[i++] = float(std::clamp(0.1 + std::max(inside, speck) / 2.0, 0.0, 1.0));
                }
        auto volume = MakeVoxels(name, {kX, kY, kZ}, values);
        volume->spacing = glm::dvec3(1.0);
        volume->SetPhysicalSize(glm::dvec3(kX, kY, kZ));
        Scans()->AddVolume(volume);
        return volume;
    }
};

TEST_F(PhantomChestShell, DefaultExportIsTheHollowWallTwoClosedSkinsAWallApart) {
    const auto chest = AddTorso("Chest");
    Run("Mesh Export for 3D Printing", {{"Input", "Chest"},
                                        {"Isosurface Value", "0.100000"},
                                        {"Wall Thickness", "0.240000"},
                                        {"Largest Component", "1"},
                                        {"Isosurface Color", "FF8000FF"}});
    const auto mesh = MeshOf(*chest, kShellName);
    ASSERT_NE(mesh, nullptr);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("chest-shell-" + std::to_string(getpid()) + ".stl")).string();
    ASSERT_TRUE(mesh->SaveSTL(path.c_str()));
    const testsupport::StlFacts facts = testsupport::ReadStlFacts(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(facts.read) << facts.text;
    EXPECT_EQ(facts.boundaryEdges, 0);
    EXPECT_EQ(facts.nonManifoldEdges, 0);
    ASSERT_EQ(facts.pieces.size(), 2u) << facts.text;
    // Facing outward, away from the wall: the skin encloses with a positive
    // signed volume, the hollow's skin faces into the hollow.
    const testsupport::StlPiece& skin = facts.pieces[0];
    const testsupport::StlPiece& hollow = facts.pieces[1];
    EXPECT_GT(skin.signedVolume, 0.0);
    EXPECT_LT(hollow.signedVolume, 0.0);
    const double wall = skin.signedVolume + hollow.signedVolume;
    EXPECT_GT(wall, 0.0);
    EXPECT_NEAR(wall, skin.area * 6.0, 0.1 * skin.area * 6.0) << facts.text;
    std::printf("Phantom chest's wall: %.0f mm3 between the skins, skin area x 6 mm %.0f mm3 (%.1f %%)\n", wall,
                skin.area * 6.0, 100.0 * wall / (skin.area * 6.0));
    // The skin is the box's.
    EXPECT_NEAR(skin.signedVolume, 260.0 * 200.0 * 110.0, 0.01 * 260.0 * 200.0 * 110.0);
}

// ---- facing

// The filters' meshes, saved as STL and read by an independent reader, face
// outward: a positive signed volume, also where the volume's placement
// mirrors (across x through its middle), which turns the winding over.
struct FacingCase {
    const char* label;
    bool shell;
    bool mirrored;
};
void PrintTo(const FacingCase& c, std::ostream* out) { *out << c.label; }

class SavedMeshFacing : public MeshFilters, public ::testing::WithParamInterface<FacingCase> {};

TEST_P(SavedMeshFacing, HasAPositiveSignedVolume) {
    const FacingCase& c = GetParam();
    const glm::ivec3 size{30, 30, 30};
    const glm::dvec3 spacing{0.7, 0.7, 0.7};
    const auto ct = AddPhantom("CT", size, spacing, {{glm::dvec3(size - 1) * spacing * 0.5, 7.0}}, 0.9);
    if (c.mirrored) {
        const glm::dvec3 h(ct->GetHalfExtent());
        ct->SetFixedMatrix(glm::translate(glm::dmat4(1.0), h) * glm::scale(glm::dmat4(1.0), glm::dvec3(-1, 1, 1)) *
                           glm::translate(glm::dmat4(1.0), -h));
    }
    if (c.shell)
        RunShell("CT", "0.120000");
    else
        RunIsosurface("CT");
    const auto mesh =
        MeshOf(*ct, c.shell ? "Marching Cubes [Isosurface=0.100000, Wall Thickness=3.000000]" : kIsosurfaceName);
    ASSERT_NE(mesh, nullptr);
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("facing-" + std::string(c.label) + "-" + std::to_string(getpid()) + ".stl"))
                                 .string();
    ASSERT_TRUE(mesh->SaveSTL(path.c_str()));
    const testsupport::StlFacts facts = testsupport::ReadStlFacts(path);
    std::filesystem::remove(path);
    ASSERT_TRUE(facts.read) << facts.text;
    EXPECT_EQ(facts.boundaryEdges, 0);
    double volume = 0.0;
    for (const testsupport::StlPiece& piece : facts.pieces) volume += piece.signedVolume;
    EXPECT_GT(volume, 0.0) << facts.text;
    ASSERT_FALSE(facts.pieces.empty());
    EXPECT_GT(facts.pieces.front().signedVolume, 0.0) << "the outer skin; " << facts.text;
    if (c.shell) {
        ASSERT_EQ(facts.pieces.size(), 2u) << facts.text;
        EXPECT_LT(facts.pieces[1].signedVolume, 0.0) << "the hollow's skin faces into the hollow";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SavedMeshFacing,
                         ::testing::Values(FacingCase{"Isosurface", false, false},
                                           FacingCase{"IsosurfaceMirrored", false, true},
                                           FacingCase{"Shell", true, false},
                                           FacingCase{"ShellMirrored", true, true}),
                         [](const ::testing::TestParamInfo<FacingCase>& info) {
                             return std::string(info.param.label);
                         });

// ---- kernels

struct KernelCase {
    const char* label;
    double wall;
    glm::dvec3 spacing;
    glm::ivec3 kernel;
};
void PrintTo(const KernelCase& c, std::ostream* out) { *out << c.label; }

class Kernels : public ::testing::TestWithParam<KernelCase> {};

// The kernel is the eroding ellipsoid's diameter: twice the wall, and one
// voxel more.
TEST_P(Kernels, AreTwiceTheWallOverTheSpacingTruncatedPlusOneAndAtLeastTwo) {
    EXPECT_EQ(ErosionKernel(GetParam().wall, GetParam().spacing), GetParam().kernel);
}

INSTANTIATE_TEST_SUITE_P(Table, Kernels,
                         ::testing::Values(KernelCase{"SixOver07", 6.0, {0.7, 0.7, 0.7}, {18, 18, 18}},
                                           KernelCase{"ZeroWall", 0.0, {0.7, 0.7, 0.7}, {2, 2, 2}},
                                           KernelCase{"TwentyFiveOver05", 25.0, {0.5, 0.5, 0.5}, {101, 101, 101}},
                                           KernelCase{"PerAxis", 6.0, {0.5, 0.5, 2.0}, {25, 25, 7}},
                                           KernelCase{"ThickSlices", 6.0, {1.0, 1.0, 5.0}, {13, 13, 3}},
                                           KernelCase{"ThinWall", 0.4, {1.0, 1.0, 1.0}, {2, 2, 2}}),
                         [](const ::testing::TestParamInfo<KernelCase>& info) {
                             return std::string(info.param.label);
                         });

// ---- the element

TEST_F(MeshFilters, ElementIsNamedColouredShownAndGrowsWithASecondRun) {
    const auto ct = AddPhantom("CT", {20, 20, 20}, {1, 1, 1}, {{{10, 10, 10}, 5.0}});
    RunIsosurface("CT");
    Element* element = FindElement(*ct, kIsosurfaceName);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetColor(), Color(255, 128, 0, 255));
    EXPECT_TRUE(element->shownLeft);
    EXPECT_TRUE(element->shownRight);
    EXPECT_EQ(element->GetKind() & 4, 4);
    const vtkIdType once = element->GetObject()->GetMesh()->GetNumberOfCells();
    EXPECT_GT(once, 0);
    RunIsosurface("CT");
    EXPECT_EQ(FindElement(*ct, kIsosurfaceName), element);
    EXPECT_EQ(element->GetObject()->GetMesh()->GetNumberOfCells(), 2 * once);
}

TEST_F(MeshFilters, ShellIsNamedWithTheWallInMillimetres) {
    const auto ct = AddPhantom("CT", {20, 20, 20}, {1, 1, 1}, {{{10, 10, 10}, 7.0}});
    RunShell("CT");
    Element* element = FindElement(*ct, kShellName);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->GetColor(), Color(255, 128, 0, 255));
}

TEST_F(MeshFilters, ZeroIsoValueAddsNoElement) {
    const auto ct = AddPhantom("CT", {20, 20, 20}, {1, 1, 1}, {{{10, 10, 10}, 5.0}});
    const std::size_t before = ct->GetElementGroup().GetElementCount();
    RunIsosurface("CT", "0.0");
    EXPECT_EQ(ct->GetElementGroup().GetElementCount(), before);
    EXPECT_EQ(FindElement(*ct, "Marching Cubes [Isosurface=0.000000]"), nullptr);
    EXPECT_FALSE(box->IsShown());
}

// The export tells why it gives nothing, in the filter's error box; the
// isosurface stays silent.
TEST_F(MeshFilters, AllZeroInputToTheExportSaysNothingToExport) {
    const auto ct = MakeVoxels("Zeros", {12, 12, 12}, std::vector<float>(12 * 12 * 12, 0.0f));
    Scans()->AddVolume(ct);
    RunShell("Zeros");
    ExpectMessage("Filter Error", NothingToExport);
    EXPECT_NE(std::string(NothingToExport).find("nothing to export"), std::string::npos);
    EXPECT_EQ(FindElement(*ct, kShellName), nullptr);
    RunIsosurface("Zeros");
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(FindElement(*ct, kIsosurfaceName), nullptr);
}

TEST(MeshFilterInput, HasASurfaceOnlyWithVoxelsOnBothSidesOfTheValue) {
    BasicVolumeTexture volume("Scans");
    volume.voxels.assign({0.0f, 0.0f, 0.0f});
    EXPECT_FALSE(HasVoxelsOnBothSides(volume, 0.1)) << "all below";
    volume.voxels.assign({0.0f, 0.5f, 0.0f});
    EXPECT_TRUE(HasVoxelsOnBothSides(volume, 0.1));
    volume.voxels.assign({0.5f, 0.5f});
    EXPECT_TRUE(HasVoxelsOnBothSides(volume, 0.1)) << "the border of zeros lies below";
    EXPECT_FALSE(HasVoxelsOnBothSides(volume, 0.0)) << "everything, the border too, at or above 0";
    volume.voxels.clear();
    EXPECT_TRUE(HasVoxelsOnBothSides(volume, 0.1)) << "no voxels in memory: the pipeline decides";
}

TEST_F(MeshFilters, MaskHidingEverythingAddsNoElement) {
    const auto ct = AddPhantom("CT", {20, 20, 20}, {1, 1, 1}, {{{10, 10, 10}, 5.0}});
    ASSERT_TRUE(ct->CreateGLTextures());
    // No voxel reaches the thresholds: the mask texture is all 0.
    ct->lowerThreshold = 2.0f;
    ct->upperThreshold = 3.0f;
    ASSERT_TRUE(ct->ThresholdBinaryProgram());
    const std::size_t before = ct->GetElementGroup().GetElementCount();
    RunIsosurface("CT");
    EXPECT_EQ(ct->GetElementGroup().GetElementCount(), before);
    EXPECT_EQ(FindElement(*ct, kIsosurfaceName), nullptr);
}

TEST_F(MeshFilters, ColourInputGetsTheMessageAndNoElement) {
    Scans()->AddVolume(MakeVoxels("Colour", {4, 4, 4}, std::vector<float>(4 * 4 * 4 * 3, 1.0f), GL_RGB32F));
    RunIsosurface("Colour");
    ExpectMessage("Volume Dimensionality Error", "Unable to filter images of more than one component.");
    EXPECT_EQ(FindElement(*Result("Colour"), kIsosurfaceName), nullptr);
}

TEST_F(MeshFilters, ShellsOuterSkinSitsHalfAVoxelOffTheIsosurface) {
    const glm::dvec3 spacing{0.5, 0.7, 1.0};
    const auto ct = AddPhantom("CT", {44, 32, 24}, spacing, {{{11, 11, 11}, 8.0}});
    RunIsosurface("CT");
    RunShell("CT");
    const auto surface = MeshOf(*ct, kIsosurfaceName);
    const auto shell = MeshOf(*ct, kShellName);
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(shell, nullptr);
    // The outer skin is the shell's bounding box.
    const vtkBoundingBox a = surface->GetBounds();
    const vtkBoundingBox b = shell->GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(b.GetMinPoint()[axis] - a.GetMinPoint()[axis], spacing[axis] / 2.0, 1e-4) << axis;
        EXPECT_NEAR(b.GetMaxPoint()[axis] - a.GetMaxPoint()[axis], spacing[axis] / 2.0, 1e-4) << axis;
    }
}

}  // namespace

namespace {

// ---- placement

// The slice drawing samples the volume at TextureMatrix * scene position:
// the mesh of a ball must sit at the scene position whose texture
// coordinate is the ball's, in a volume turned by its fixed matrix too.
using MeshPlacementTest = MeshFilters;

TEST_F(MeshPlacementTest, TurnedVolumesBallLandsWhereTheSliceShowsIt) {
    const glm::dvec3 ballCentre{17.0, 12.0, 12.0};
    const glm::ivec3 size{24, 24, 24};
    auto ct = AddPhantom("CT", size, {1, 1, 1}, {{ballCentre, 4.0}});
    // A quarter turn about z through the volume's centre: read the wrong way
    // round, the turn would put the mesh at the mirrored place (-x).
    const glm::dvec3 h = glm::dvec3(size) / 2.0;
    ct->SetFixedMatrix(glm::translate(glm::dmat4(1.0), h) *
                       glm::rotate(glm::dmat4(1.0), glm::half_pi<double>(), glm::dvec3(0, 0, 1)) *
                       glm::translate(glm::dmat4(1.0), -h));
    RunIsosurface("CT");
    const auto mesh = MeshOf(*ct, kIsosurfaceName);
    ASSERT_NE(mesh, nullptr);
    double centre[3];
    mesh->GetBounds().GetCenter(centre);
    const glm::dvec4 texture = ct->GetTextureMatrix() * glm::dvec4(centre[0], centre[1], centre[2], 1.0);
    // Voxel i's centre is at texture coordinate (i + 0.5) / size, the mesh's
    // at i mm: half a voxel apart.
    const glm::dvec3 expected = (ballCentre + 0.5) / glm::dvec3(size);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_NEAR(texture[axis], expected[axis], 1.0 / size[axis]) << "axis " << axis;
}

}  // namespace
