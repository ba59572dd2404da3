// Mesh objects without drawing: what SetMesh keeps, closedness and
// measures, files in and out through VTK, transformed copies and
// rasterising.
#include <gtest/gtest.h>

#include <vtkBoundingBox.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkOBJWriter.h>
#include <vtkPointData.h>
#include <vtkPolyDataWriter.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"

namespace {

constexpr double Pi = std::numbers::pi;

void WriteSTL(vtkPolyData* polyData, const char* path) {
    auto writer = vtkSmartPointer<vtkSTLWriter>::New();
    writer->SetFileName(path);
    writer->SetInputData(polyData);
    ASSERT_EQ(writer->Write(), 1);
}

String LegacyText(vtkPolyData* polyData) {
    auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
    writer->WriteToOutputStringOn();
    writer->SetInputData(polyData);
    writer->Write();
    return String(writer->GetOutputStdString());
}

// 20 x 20 x 20 voxels of 1 on a unit grid from the origin.
vtkSmartPointer<vtkImageData> OnesImage() {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(20, 20, 20);
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* voxels = static_cast<float*>(image->GetScalarPointer());
    std::fill(voxels, voxels + 8000, 1.0f);
    return image;
}

// Voxels that kept their value, and the bounds of their indices.
struct KeptVoxels {
    int count = 0;
    int lo[3] = {99, 99, 99};
    int hi[3] = {-1, -1, -1};
};

KeptVoxels Kept(vtkImageData* image) {
    KeptVoxels kept;
    int dims[3];
    image->GetDimensions(dims);
    for (int z = 0; z < dims[2]; ++z)
        for (int y = 0; y < dims[1]; ++y)
            for (int x = 0; x < dims[0]; ++x) {
                if (image->GetScalarComponentAsDouble(x, y, z, 0) == 0.0) continue;
                ++kept.count;
                const int at[3] = {x, y, z};
                for (int axis = 0; axis < 3; ++axis) {
                    kept.lo[axis] = std::min(kept.lo[axis], at[axis]);
                    kept.hi[axis] = std::max(kept.hi[axis], at[axis]);
                }
            }
    return kept;
}

}  // namespace

TEST(MeshObject, PolygonsAreCopiedUnchanged) {
    auto quad = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
    ComplexObject object(quad, false);
    ASSERT_TRUE(object.HasMesh());
    EXPECT_EQ(object.GetMesh()->GetNumberOfPolys(), 1);
    EXPECT_EQ(object.GetMesh()->GetPolys()->GetMaxCellSize(), 4);
    EXPECT_EQ(object.GetPointCount(), 4);
    // The caller's poly data is copied, not shared.
    quad->GetPoints()->SetPoint(0, 7, 7, 7);
    EXPECT_EQ(object.GetPointData()[0], 0.0f);
}

TEST(MeshObject, StripsAreTriangulatedGivenNormalsAndMerged) {
    // Two strips over the same four corners of a square: merging leaves 4 points.
    auto points = vtkSmartPointer<vtkPoints>::New();
    const double corners[4][3] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int copy = 0; copy < 2; ++copy)
        for (const double* corner : corners) points->InsertNextPoint(corner);
    auto strips = vtkSmartPointer<vtkCellArray>::New();
    const vtkIdType first[4] = {0, 1, 2, 3}, second[4] = {4, 5, 6, 7};
    strips->InsertNextCell(4, first);
    strips->InsertNextCell(4, second);
    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    polyData->SetStrips(strips);

    ComplexObject object(polyData, false);
    vtkPolyData* mesh = object.GetMesh();
    EXPECT_EQ(mesh->GetNumberOfStrips(), 0);
    EXPECT_EQ(mesh->GetNumberOfPolys(), 4);
    EXPECT_EQ(mesh->GetPolys()->GetMaxCellSize(), 3);
    EXPECT_EQ(mesh->GetNumberOfPoints(), 4);
    vtkDataArray* normals = mesh->GetPointData()->GetNormals();
    ASSERT_NE(normals, nullptr);
    EXPECT_NEAR(std::abs(normals->GetTuple3(0)[2]), 1.0, 1e-6);
}

TEST(MeshObject, LinesAndVerticesAreDropped) {
    auto box = meshtest::Box({0, 0, 0}, {1, 1, 1});
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    const vtkIdType line[2] = {0, 6};
    lines->InsertNextCell(2, line);
    box->SetLines(lines);
    ComplexObject object(box, false);
    EXPECT_EQ(object.GetMesh()->GetNumberOfLines(), 0);
    EXPECT_EQ(object.GetMesh()->GetNumberOfCells(), 12);
}

TEST(MeshObject, PolygonsOfFewerThanThreePointsAreDropped) {
    meshtest::QuietVtk quiet;
    auto mixed = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {{0, 1}, {0, 1, 2}, {2}});
    ComplexObject object(mixed, false);
    ASSERT_TRUE(object.HasMesh());
    EXPECT_EQ(object.GetMesh()->GetNumberOfPolys(), 1);
    EXPECT_NEAR(object.GetSurfaceArea(), 0.5, 1e-9);

    ComplexObject onlyDegenerate(meshtest::Polygons({{0, 0, 0}, {1, 0, 0}}, {{0, 1}}), false);
    EXPECT_FALSE(onlyDegenerate.HasMesh());
    EXPECT_EQ(onlyDegenerate.GetPointCount(), 2);
}

TEST(MeshObject, EmptyInputLeavesAnEmptyMesh) {
    auto empty = vtkSmartPointer<vtkPolyData>::New();
    ComplexObject fromEmpty(empty, false);
    ComplexObject fromNull(nullptr, false);
    for (ComplexObject* object : {&fromEmpty, &fromNull}) {
        EXPECT_FALSE(object->HasMesh());
        EXPECT_FALSE(object->HasGeometry());
        EXPECT_EQ(object->GetPointCount(), 0);
        EXPECT_TRUE(object->IsClosed());
    }
}

TEST(MeshObject, ClosedCubeAndSphereMeasureAsTheirFormulas) {
    ComplexObject cube(meshtest::Box({1, 1, 1}, {3, 4, 5}), false);
    EXPECT_TRUE(cube.IsClosed());
    EXPECT_NEAR(cube.GetVolume(), 2.0 * 3.0 * 4.0, 1e-9);
    EXPECT_NEAR(cube.GetSurfaceArea(), 2.0 * (6.0 + 8.0 + 12.0), 1e-9);

    ComplexObject sphere(meshtest::Sphere(3.0, 128), false);
    EXPECT_TRUE(sphere.IsClosed());
    EXPECT_NEAR(sphere.GetVolume(), 4.0 / 3.0 * Pi * 27.0, 0.005 * 4.0 / 3.0 * Pi * 27.0);
    EXPECT_NEAR(sphere.GetSurfaceArea(), 4.0 * Pi * 9.0, 0.005 * 4.0 * Pi * 9.0);
}

TEST(MeshObject, QuadsCountInTheMeasures) {
    // A unit cube of six quads, as an OBJ file would bring it.
    auto cube = meshtest::Polygons(
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}},
        {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}});
    ComplexObject object(cube, false);
    EXPECT_TRUE(object.IsClosed());
    EXPECT_NEAR(object.GetVolume(), 1.0, 1e-9);
    EXPECT_NEAR(object.GetSurfaceArea(), 6.0, 1e-9);
}

TEST(MeshObject, OpenSurfaceIsFoundOpenAndMeasuredWithTheEarlierClosedness) {
    auto open = meshtest::Box({0, 0, 0}, {2, 2, 2}, true);
    ComplexObject object(open, false);
    EXPECT_FALSE(object.IsClosed());
    // A new object still counts as closed while it is measured.
    EXPECT_NE(object.GetVolume(), 0.01);
    EXPECT_NEAR(object.GetSurfaceArea(), 20.0, 1e-9);
    // From now on the object is known to be open.
    object.SetMesh(open, false);
    EXPECT_EQ(object.GetVolume(), 0.01);
    // Closedness given keeps what the object had.
    ComplexObject given(open, true);
    EXPECT_TRUE(given.IsClosed());
}

TEST(MeshObject, LegacyTextIsRead) {
    ComplexObject object(LegacyText(meshtest::Box({0, 0, 0}, {1, 2, 3})));
    EXPECT_EQ(object.GetPointCount(), 8);
    EXPECT_EQ(object.GetMesh()->GetNumberOfPolys(), 12);
    EXPECT_TRUE(object.IsClosed());
    auto created = ComplexObject::Create(LegacyText(meshtest::Box({0, 0, 0}, {1, 2, 3})));
    ASSERT_NE(created, nullptr);
    EXPECT_NEAR(created->GetVolume(), 6.0, 1e-9);
    meshtest::QuietVtk quiet;
    EXPECT_FALSE(ComplexObject(String("not a VTK file")).HasMesh());
}

TEST(MeshObject, DoublePointsAndNormalsAreKeptAsFloats) {
    // Point and normal buffers are read as 12 bytes per point, whatever
    // precision the source had.
    auto box = meshtest::Box({0.5, 1.5, 2.5}, {3.1, 4.1, 5.1});
    auto doubles = vtkSmartPointer<vtkPoints>::New();
    doubles->SetDataTypeToDouble();
    for (vtkIdType i = 0; i < 8; ++i) doubles->InsertPoint(i, box->GetPoint(i));
    box->SetPoints(doubles);
    ASSERT_EQ(box->GetPoints()->GetDataType(), VTK_DOUBLE);
    auto normals = vtkSmartPointer<vtkDoubleArray>::New();
    normals->SetNumberOfComponents(3);
    for (int i = 0; i < 8; ++i) normals->InsertNextTuple3(0, 0, i);
    box->GetPointData()->SetNormals(normals);

    ComplexObject object(LegacyText(box));
    ASSERT_EQ(object.GetPointBytes(), 8u * 12u);
    const float* points = object.GetPointData();
    for (int i = 0; i < 8; ++i) {
        double expected[3];
        box->GetPoint(i, expected);
        for (int axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(points[3 * i + axis], expected[axis]) << i;
    }
    vtkDataArray* kept = object.GetMesh()->GetPointData()->GetNormals();
    ASSERT_NE(kept, nullptr);
    ASSERT_EQ(kept->GetDataType(), VTK_FLOAT);
    EXPECT_EQ(static_cast<const float*>(kept->GetVoidPointer(0))[3 * 5 + 2], 5.0f);
}

TEST(MeshObject, StlWrittenByVtkLoads) {
    WriteSTL(meshtest::Sphere(2.0, 16), "sphere.stl");
    auto object = ComplexObject::LoadSTL("sphere.stl");
    ASSERT_NE(object, nullptr);
    // The sphere source makes 16 x 14 + 2 points and 16 x 14 x 2 triangles.
    EXPECT_EQ(object->GetPointCount(), 16 * 14 + 2);
    EXPECT_EQ(object->GetMesh()->GetNumberOfPolys(), 16 * 14 * 2);
    EXPECT_TRUE(object->IsClosed());
}

TEST(MeshObject, ObjWrittenByVtkLoads) {
    auto sphere = meshtest::Sphere(2.0, 16);
    auto writer = vtkSmartPointer<vtkOBJWriter>::New();
    writer->SetFileName("sphere.obj");
    writer->SetInputData(sphere);
    ASSERT_EQ(writer->Write(), 1);

    auto object = ComplexObject::LoadOBJ("sphere.obj");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPointCount(), sphere->GetNumberOfPoints());
    EXPECT_EQ(object->GetMesh()->GetNumberOfPolys(), sphere->GetNumberOfPolys());
    EXPECT_NE(object->GetMesh()->GetPointData()->GetNormals(), nullptr);
}

TEST(MeshObject, MissingFilesAndEmptyPaths) {
    meshtest::QuietVtk quiet;
    EXPECT_EQ(ComplexObject::LoadSTL(""), nullptr);
    EXPECT_EQ(ComplexObject::LoadOBJ(""), nullptr);
    for (auto object : {ComplexObject::LoadSTL("missing.stl"), ComplexObject::LoadOBJ("missing.obj")}) {
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetPointCount(), 0);
        EXPECT_FALSE(object->HasMesh());
    }
}

TEST(MeshObject, BackslashPathsReachTheFile) {
    std::filesystem::create_directories("meshes");
    WriteSTL(meshtest::Box({0, 0, 0}, {1, 1, 1}), "meshes/box.stl");
    auto object = ComplexObject::LoadSTL("meshes\\box.stl");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPointCount(), 8);
    EXPECT_TRUE(object->SaveSTL("meshes\\copy.stl"));
    EXPECT_TRUE(std::filesystem::exists("meshes/copy.stl"));
}

TEST(MeshObject, SavedStlReadsBackThroughVtk) {
    ComplexObject object(meshtest::Sphere(1.5, 12), false);
    ASSERT_TRUE(object.SaveSTL("saved.stl"));
    std::ifstream file("saved.stl");
    std::string firstWord;
    file >> firstWord;
    EXPECT_EQ(firstWord, "solid");  // ASCII

    auto reader = vtkSmartPointer<vtkSTLReader>::New();
    reader->SetFileName("saved.stl");
    reader->Update();
    vtkPolyData* back = reader->GetOutput();
    EXPECT_EQ(back->GetNumberOfPoints(), object.GetPointCount());
    EXPECT_EQ(back->GetNumberOfPolys(), object.GetMesh()->GetNumberOfPolys());
    double savedBounds[6], backBounds[6];
    object.GetMesh()->GetBounds(savedBounds);
    back->GetBounds(backBounds);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(backBounds[i], savedBounds[i], 1e-6);
}

TEST(MeshObject, SaveFailuresAreReported) {
    meshtest::QuietVtk quiet;
    ComplexObject object(meshtest::Box({0, 0, 0}, {1, 1, 1}), false);
    EXPECT_FALSE(object.SaveSTL(""));
    EXPECT_FALSE(object.SaveSTL("no such folder\\box.stl"));
    object.Clear();
    EXPECT_FALSE(object.SaveSTL("cleared.stl"));
}

TEST(MeshObject, TransformedCopyFollowsTheColumnMajorMatrix) {
    ComplexObject cube(meshtest::Box({0, 0, 0}, {1, 2, 3}), false);
    const glm::dmat4 m = glm::rotate(glm::translate(glm::dmat4(1.0), glm::dvec3(10, 20, 30)), Pi / 2,
                                     glm::dvec3(0, 0, 1));
    auto moved = cube.Transformed(m);
    ASSERT_NE(moved, nullptr);
    const vtkBoundingBox bounds = moved->GetBounds();
    // Rotating (0..1, 0..2) by 90 degrees about z gives x -2..0, y 0..1.
    const double expected[6] = {8, 10, 20, 21, 30, 33};
    double actual[6];
    bounds.GetBounds(actual);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5) << i;
    EXPECT_TRUE(moved->IsClosed());
    EXPECT_NEAR(moved->GetVolume(), 6.0, 1e-5);
    // The source is unchanged.
    EXPECT_NEAR(cube.GetBounds().GetBound(1), 1.0, 1e-12);

    EXPECT_EQ(ComplexObject().Transformed(m), nullptr);
}

TEST(MeshObject, ClearDropsTheMeshButKeepsMeasures) {
    ComplexObject cube(meshtest::Box({0, 0, 0}, {2, 2, 2}), false);
    cube.Clear();
    EXPECT_FALSE(cube.HasMesh());
    EXPECT_EQ(cube.GetPointCount(), 0);
    EXPECT_EQ(cube.GetPointBytes(), 0u);
    EXPECT_EQ(cube.GetPointData(), nullptr);
    EXPECT_EQ(cube.GetMesh(), nullptr);
    EXPECT_NEAR(cube.GetVolume(), 8.0, 1e-9);
    EXPECT_NEAR(cube.GetBounds().GetBound(1), 2.0, 1e-12);
}

TEST(MeshObject, RasterizeKeepsTheVoxelsInsideTheMovedMesh) {
    ComplexObject cube(meshtest::Box({2.5, 3.5, 4.5}, {6.5, 7.5, 8.5}), false);
    auto image = OnesImage();

    auto inside = cube.Rasterize(image, glm::dmat4(1.0));
    ASSERT_NE(inside, nullptr);
    KeptVoxels kept = Kept(inside);
    EXPECT_EQ(kept.count, 4 * 4 * 4);
    EXPECT_EQ((std::array<int, 3>{kept.lo[0], kept.lo[1], kept.lo[2]}), (std::array<int, 3>{3, 4, 5}));

    auto moved = cube.Rasterize(image, glm::translate(glm::dmat4(1.0), glm::dvec3(5, 0, 0)));
    kept = Kept(moved);
    EXPECT_EQ(kept.count, 4 * 4 * 4);
    EXPECT_EQ(kept.lo[0], 8);
    EXPECT_EQ(kept.hi[0], 11);
    // The input image is untouched.
    EXPECT_EQ(Kept(image).count, 8000);
}

TEST(MeshObject, RasterizeNeedsAClosedSurface) {
    ComplexObject open(meshtest::Box({2, 2, 2}, {6, 6, 6}, true), false);
    EXPECT_EQ(open.Rasterize(OnesImage(), glm::dmat4(1.0)), nullptr);
}
