// A mesh the isosurface filters made, written by the structure menu's STL
// export and read back by VTK's STL reader: the same triangles, still
// closed, in the same place.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkPolyData.h>
#include <vtkSTLReader.h>
#include <vtkSmartPointer.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/document/GLDocument.h"
#include "filters/support/MeshFilterFixture.h"
#include "foundation/paths/NativePath.h"
#include "gl/meshes/ComplexObject.h"
#include "support/WorkingDirectoryScope.h"
#include "volume/elements/Element.h"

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
