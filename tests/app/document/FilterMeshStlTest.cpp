// A mesh the isosurface filters made, written by the structure menu's STL
// export and read back by VTK's STL reader: the same triangles, still
// closed, in the same place, and facing outward for an independent reader
// also where the volume's placement mirrors. A right click on it in the slice view releases
// it, and its menu offers the export.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <boost/signals2/connection.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "anatomy/scene/BodyArea.h"
#include "app/document/GLDocument.h"
#include "app/document/MenuEntries.h"
#include "filters/support/MeshFilterFixture.h"
#include "foundation/paths/NativePath.h"
#include "gl/meshes/ComplexObject.h"
#include "support/StlFacts.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"
#include "volume/elements/ElementSignals.h"

namespace {

using filtertest::OpenEdgeCount;

struct FilterCase {
    const char* label;
    const char* filter;
    ParameterMap parameters;
    const char* element;
};
void PrintTo(const FilterCase& c, std::ostream* out) { *out << c.label; }

class FilterMeshStl : public filtertest::MeshFilterFixture, public ::testing::WithParamInterface<FilterCase> {
protected:
    void SetUp() override {
        scope = std::make_unique<testsupport::WorkingDirectoryScope>();
        folder = String(WorkingDirectory) + "\\";
        MeshFilterFixture::SetUp();
    }
    void TearDown() override {
        MeshFilterFixture::TearDown();
        scope.reset();
    }
    // A ball of radius 7 mm whose values fall from 0.9 to 0 over 2 mm across
    // its surface, on a 0.7 mm grid.
    BasicVolumeTexture::Pointer AddSmoothBall() {
        const glm::ivec3 size{30, 30, 30};
        const glm::dvec3 spacing{0.7, 0.7, 0.7};
        return AddPhantom("CT", size, spacing, {{glm::dvec3(size - 1) * spacing * 0.5, 7.0}}, 0.9);
    }

    std::unique_ptr<testsupport::WorkingDirectoryScope> scope;
    String folder;
};

TEST_P(FilterMeshStl, ExportReadsBackWithTheSameTrianglesClosedAndInPlace) {
    const FilterCase& c = GetParam();
    const auto ct = AddSmoothBall();
    Run(c.filter, c.parameters);
    Element* element = FindElement(*ct, c.element);
    ASSERT_NE(element, nullptr);
    const ComplexObject::Pointer mesh = element->GetObject();
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(OpenEdgeCount(mesh->GetMesh()), 0) << "the filter's own mesh";

    GLDocument::WriteStructureSTL(element, folder + "ball");
    ExpectMessage("STL File Save Success", ("Successfully saved output to file (" + folder + "ball.stl)").c_str());

    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(ToNativePath(folder + "ball.stl").c_str());
    reader->Update();
    vtkPolyData* read = reader->GetOutput();
    const vtkIdType triangles = mesh->GetMesh()->GetNumberOfPolys();
    EXPECT_GT(triangles, 500);
    EXPECT_EQ(read->GetNumberOfPolys(), triangles);
    EXPECT_EQ(OpenEdgeCount(read), 0);
    // STL keeps single-precision corners.
    double bounds[6];
    read->GetBounds(bounds);
    const vtkBoundingBox box = mesh->GetBounds();
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(bounds[2 * axis], box.GetMinPoint()[axis], 1e-4) << "axis " << axis;
        EXPECT_NEAR(bounds[2 * axis + 1], box.GetMaxPoint()[axis], 1e-4) << "axis " << axis;
    }
}

// The saved file as an independent reader sees it: closed and facing
// outward (a positive signed volume, the hollow's skin counting against
// it), also from a volume whose placement mirrors. A second run adds its
// copy to the same element: facing outward it doubles the volume, inside
// out it would cancel it.
TEST_P(FilterMeshStl, ExportFacesOutwardAlsoWhereThePlacementMirrors) {
    const FilterCase& c = GetParam();
    const auto ct = AddSmoothBall();
    Run(c.filter, c.parameters);
    Element* element = FindElement(*ct, c.element);
    ASSERT_NE(element, nullptr);
    GLDocument::WriteStructureSTL(element, folder + "plain");
    const testsupport::StlFacts plain = testsupport::ReadStlFacts(ToNativePath(folder + "plain.stl"));
    ASSERT_TRUE(plain.read) << plain.text;
    EXPECT_EQ(plain.boundaryEdges, 0);
    EXPECT_EQ(plain.nonManifoldEdges, 0);
    double once = 0.0;
    for (const testsupport::StlPiece& piece : plain.pieces) once += piece.signedVolume;
    EXPECT_GT(once, 0.0) << plain.text;
    ASSERT_FALSE(plain.pieces.empty());
    EXPECT_GT(plain.pieces.front().signedVolume, 0.0) << "the outer skin; " << plain.text;

    // Mirrored across x through the volume's middle.
    const glm::dvec3 h(ct->GetHalfExtent());
    ct->SetFixedMatrix(glm::translate(glm::dmat4(1.0), h) * glm::scale(glm::dmat4(1.0), glm::dvec3(-1, 1, 1)) *
                       glm::translate(glm::dmat4(1.0), -h));
    Run(c.filter, c.parameters);
    GLDocument::WriteStructureSTL(element, folder + "both");
    const testsupport::StlFacts both = testsupport::ReadStlFacts(ToNativePath(folder + "both.stl"));
    ASSERT_TRUE(both.read) << both.text;
    double twice = 0.0;
    for (const testsupport::StlPiece& piece : both.pieces) twice += piece.signedVolume;
    EXPECT_NEAR(twice, 2.0 * once, 0.02 * once) << both.text;
}

TEST_P(FilterMeshStl, ARightClickOnTheMeshInTheSliceViewReleasesItAndItsMenuOffersTheExport) {
    const FilterCase& c = GetParam();
    const auto ct = AddSmoothBall();
    Run(c.filter, c.parameters);
    Element* element = FindElement(*ct, c.element);
    ASSERT_NE(element, nullptr);
    const std::shared_ptr<BodyArea> area = Area();
    ASSERT_TRUE(area);
    // The scene controller hands its scan set to the body area it loads.
    area->SetScanVolumes(Scans());

    // Within the wall of both meshes (the shell's inner surface is 3 mm in):
    // 5.5 mm from the centre in the volume group's frame, carried to template
    // space as the views draw the group (the scene matrix alone, where the
    // template's structures have scene · template).
    const vtkBoundingBox box = element->GetObject()->GetBounds();
    double centre[3];
    box.GetCenter(centre);
    const glm::dvec4 inWall(centre[0] + 5.5, centre[1], centre[2], 1.0);
    const glm::dvec4 onTemplate = glm::inverse(area->GetTemplateMatrix()) * inWall;
    const glm::dvec4 world = area->TemplateToWorld(onTemplate);
    std::vector<Element*> released;
    boost::signals2::scoped_connection listening =
        ElementReleased().connect([&released](MouseEventArgs&, Element* e) { released.push_back(e); });
    MouseEventArgs click(world.x, world.y, world.z);
    area->OnRightClick2D(nullptr, click, true);
    ASSERT_EQ(released, std::vector<Element*>{element});

    const std::vector<std::string> entries = documenttest::EntriesOf(GLDocument::MakeStructureMenu(element, nullptr));
    EXPECT_NE(std::find(entries.begin(), entries.end(), "\tSave STL File..."), entries.end());
    // The entry's dialog ends in this write (the dialog itself is the mesh
    // file tests').
    GLDocument::WriteStructureSTL(released.front(), folder + "picked");
    ExpectMessage("STL File Save Success", ("Successfully saved output to file (" + folder + "picked.stl)").c_str());
    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName(ToNativePath(folder + "picked.stl").c_str());
    reader->Update();
    EXPECT_EQ(reader->GetOutput()->GetNumberOfPolys(), element->GetObject()->GetMesh()->GetNumberOfPolys());
    EXPECT_EQ(OpenEdgeCount(reader->GetOutput()), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FilterMeshStl,
                         ::testing::Values(FilterCase{"Isosurface",
                                                      "Isosurface (Marching Cubes)",
                                                      {{"Input", "CT"},
                                                       {"Isosurface Value", "0.1"},
                                                       {"Largest Component", "1"},
                                                       {"Isosurface Color", "FF8000FF"}},
                                                      "Marching Cubes [Isosurface=0.100000]"},
                                           FilterCase{"Shell",
                                                      "Mesh Export for 3D Printing",
                                                      {{"Input", "CT"},
                                                       {"Isosurface Value", "0.1"},
                                                       {"Wall Thickness", "0.120000"},
                                                       {"Largest Component", "0"},
                                                       {"Isosurface Color", "FF8000FF"}},
                                                      "Marching Cubes [Isosurface=0.100000, Wall Thickness=3.000000]"}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.label); });

}  // namespace
