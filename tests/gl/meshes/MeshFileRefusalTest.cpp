// Hostile and valid mesh files through the loaders: a refused file gives the
// loader's failure result and a log line naming it and the reason, and the
// object stays empty and usable; valid files, VTK's own legacy forms among
// them, load as they always did.
#include <gtest/gtest.h>

#include <vtkCellArray.h>
#include <vtkCellData.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPolyDataNormals.h>
#include <vtkPolyDataWriter.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string>

#include "gl/meshes/ComplexObject.h"
#include "gl/meshes/MeshTestSupport.h"
#include "support/LogCapture.h"

namespace {

enum class Loader { Obj, Stl, Text };

ComplexObject::Pointer Load(Loader loader, const std::string& path, const std::string& bytes) {
    if (loader == Loader::Text) return ComplexObject::Create(String(bytes));
    std::ofstream(path, std::ios::binary) << bytes;
    return loader == Loader::Obj ? ComplexObject::LoadOBJ(path) : ComplexObject::LoadSTL(path);
}

// The message of the one refusal among the log's lines; empty when none.
std::string Refusal(const testsupport::LogCapture& log, const std::string& source) {
    const std::string prefix = "Mesh refused: " + source + ": ";
    std::string found;
    for (const std::string& message : log.Messages())
        if (message.starts_with(prefix)) found = message.substr(prefix.size());
    return found;
}

struct Hostile {
    const char* name;
    Loader loader;
    std::string bytes;
    const char* reason;
};

void PrintTo(const Hostile& c, std::ostream* out) { *out << c.name; }

class HostileMeshFile : public testing::TestWithParam<Hostile> {};

TEST_P(HostileMeshFile, IsRefusedWithALogLineAndLeavesAnUsableEmptyObject) {
    const Hostile& c = GetParam();
    meshtest::QuietVtk quiet;
    testsupport::LogCapture log;
    const std::string path = std::string(c.name) + (c.loader == Loader::Stl ? ".stl" : ".obj");
    ComplexObject::Pointer object = Load(c.loader, path, c.bytes);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->HasMesh());
    EXPECT_EQ(object->GetPointCount(), 0);
    const std::string reason = Refusal(log, c.loader == Loader::Text ? "legacy text" : path);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << "reason: " << reason;

    object->SetMesh(meshtest::Box({0, 0, 0}, {1, 2, 3}), false);
    EXPECT_TRUE(object->HasMesh());
    EXPECT_TRUE(object->IsClosed());
    EXPECT_NEAR(object->GetVolume(), 6.0, 1e-9);
}

// A binary STL file of one triangle with these corners.
std::string BinaryStl(std::initializer_list<float> corners) {
    std::string bytes(80, ' ');
    const std::uint32_t triangles = 1;
    bytes.append(reinterpret_cast<const char*>(&triangles), 4);
    const float normal[3] = {0.0f, 0.0f, 1.0f};
    bytes.append(reinterpret_cast<const char*>(normal), sizeof normal);
    for (const float value : corners) bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
    bytes.append(2, '\0');
    return bytes;
}

const float NaN = std::numeric_limits<float>::quiet_NaN();
const float Infinite = std::numeric_limits<float>::infinity();

const Hostile HostileFiles[] = {
    {"StlNaNCorner", Loader::Stl, BinaryStl({NaN, 0, 0, 10, 0, 0, 0, 10, 0}),
     "point 0 with a coordinate that is no number"},
    {"StlNaNInTheLastCorner", Loader::Stl, BinaryStl({0, 0, 0, 10, 0, 0, 0, 10, NaN}),
     "point 2 with a coordinate that is no number"},
    {"StlInfiniteCorner", Loader::Stl, BinaryStl({0, 0, 0, 10, -Infinite, 0, 0, 10, 0}),
     "point 1 with the coordinate -inf, beyond 1e+09 from the origin"},
    {"StlHugeCorner", Loader::Stl, BinaryStl({0, 0, 0, 10, 0, 0, 0, 1e20f, 0}),
     "point 2 with the coordinate 1e+20, beyond 1e+09 from the origin"},
    {"StlWithoutTriangles", Loader::Stl, std::string(80, ' ') + std::string(4, '\0'), "no faces the reader could read"},
    {"ObjHugeVertex", Loader::Obj, "v 0 0 0\nv 1e30 0 0\nv 0 1 0\nf 1 2 3\n",
     "point 1 with the coordinate 1e+30, beyond 1e+09 from the origin"},

    {"ObjFaceBeyondItsPoints", Loader::Obj, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "line 4"},
    {"ObjLinesAndAMaterialOnly", Loader::Obj, "v\nl 1 1\nusemtl \x02", "malformed 'v'"},
    {"ObjMalformedFace", Loader::Obj, "f 1/2", "too few corners"},
    {"ObjTexturedFaceWithALongMaterialName", Loader::Obj,
     "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvn 0 0 1\nf 1/1/1 4/2/1 3/3/1\nusemtl blu" +
         std::string(120, '\xff') + " e\n",
     "a material name of 123 characters"},
    {"StlCountOfTwoToThe31", Loader::Stl, std::string(80, '\0') + "\xff\xff\xff\x7f" + std::string(50, '\0'),
     "2147483647"},
    {"StlMissing", Loader::Stl, "", "no data"},
    {"LegacyPolygonBeyondItsPoints", Loader::Text,
     "# vtk DataFile Version 3.0\nt\nASCII\nDATASET POLYDATA\nPOINTS 3 float\n0 0 0 1 0 0 0 1 0\n"
     "POLYGONS 1 4\n3 0 1 7\n", "a polygon naming point 7 of 3"},
    {"LegacySectionWithoutData", Loader::Text, "# vtk DataFile Version\n\nASCII\nDATASET POLYDATA\nPOLYGONS 1 3",
     "fewer values"},
};

INSTANTIATE_TEST_SUITE_P(Reproducers, HostileMeshFile, testing::ValuesIn(HostileFiles),
                         [](const testing::TestParamInfo<Hostile>& info) { return std::string(info.param.name); });

TEST(MeshFileRefusal, ObjWithLinesAndMaterialsLoadsItsFaces) {
    // A cube of six quads in two materials, with an outline of lines between.
    const std::string obj =
        "mtllib cube.mtl\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
        "usemtl red\nf 1 4 3 2\nf 5 6 7 8\nl 1 2 3 4 1\nusemtl blue\nf 1 2 6 5\nf 2 3 7 6\nl 5 6\n"
        "f 3 4 8 7\nf 4 1 5 8\n";
    testsupport::LogCapture log;
    ComplexObject::Pointer object = Load(Loader::Obj, "materials.obj", obj);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPointCount(), 8);
    EXPECT_EQ(object->GetMesh()->GetNumberOfPolys(), 6);
    EXPECT_TRUE(object->IsClosed());
    EXPECT_NEAR(object->GetVolume(), 1.0, 1e-9);
    EXPECT_EQ(Refusal(log, "materials.obj"), "");
}

TEST(MeshFileRefusal, ObjWithTexturedFacesInMaterialsOfLongNamesLoads) {
    // Material names of the 111 characters the check lets through, on textured
    // faces.
    const std::string longest(110, 'm');
    const std::string obj = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                            "usemtl " + longest + "a\nf 1/1 2/2 3/3\nusemtl " + longest + "b\nf 1/1 3/3 4/4\n";
    testsupport::LogCapture log;
    ComplexObject::Pointer object = Load(Loader::Obj, "long-materials.obj", obj);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetPointCount(), 4);
    EXPECT_EQ(object->GetMesh()->GetNumberOfPolys(), 2);
    EXPECT_EQ(Refusal(log, "long-materials.obj"), "");
}

struct LegacyForm {
    const char* name;
    int fileType;
    int version;
};

void PrintTo(const LegacyForm& form, std::ostream* out) { *out << form.name; }

class VtkLegacyForm : public testing::TestWithParam<LegacyForm> {};

TEST_P(VtkLegacyForm, WrittenByVtkLoadsWhole) {
    auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
    normals->SetInputData(meshtest::Sphere(2.0, 12));
    normals->Update();
    vtkPolyData* sphere = normals->GetOutput();
    // Named components are written as a METADATA block after the values.
    auto colours = vtkSmartPointer<vtkFloatArray>::New();
    colours->SetName("Colours");
    colours->SetNumberOfComponents(3);
    colours->SetNumberOfTuples(sphere->GetNumberOfPoints());
    colours->Fill(0.5);
    for (int component = 0; component < 3; ++component)
        colours->SetComponentName(component, std::string(1, "rgb"[component]).c_str());
    sphere->GetPointData()->AddArray(colours);
    // A range asked for is kept as an information key, written there too.
    double range[2];
    colours->GetRange(range, -1);
    auto writer = vtkSmartPointer<vtkPolyDataWriter>::New();
    writer->WriteToOutputStringOn();
    writer->SetFileType(GetParam().fileType);
    writer->SetFileVersion(GetParam().version);
    writer->SetInputData(sphere);
    ASSERT_EQ(writer->Write(), 1);
    const std::string text = writer->GetOutputStdString();
    ASSERT_TRUE(text.starts_with(GetParam().version == 51 ? "# vtk DataFile Version 5.1"
                                                           : "# vtk DataFile Version 4.2"));
    ASSERT_NE(text.find("COMPONENT_NAMES"), std::string::npos);
    ASSERT_NE(text.find("INFORMATION"), std::string::npos);

    testsupport::LogCapture log;
    ComplexObject object{String(text)};
    EXPECT_EQ(object.GetPointCount(), sphere->GetNumberOfPoints());
    EXPECT_EQ(object.GetMesh()->GetNumberOfPolys(), sphere->GetNumberOfPolys());
    EXPECT_NE(object.GetMesh()->GetPointData()->GetNormals(), nullptr);
    EXPECT_NE(object.GetMesh()->GetPointData()->GetArray("Colours"), nullptr);
    EXPECT_TRUE(object.IsClosed());
    EXPECT_EQ(Refusal(log, "legacy text"), "");
}

INSTANTIATE_TEST_SUITE_P(Forms, VtkLegacyForm,
                         testing::Values(LegacyForm{"AsciiVersion51", VTK_ASCII, 51},
                                         LegacyForm{"BinaryVersion51", VTK_BINARY, 51},
                                         LegacyForm{"AsciiVersion42", VTK_ASCII, 42},
                                         LegacyForm{"BinaryVersion42", VTK_BINARY, 42}),
                         [](const testing::TestParamInfo<LegacyForm>& info) { return std::string(info.param.name); });

TEST(MeshFileRefusal, PolyDataNamingMissingPointsIsRefusedBySetMesh) {
    auto triangle = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}, {0, 1, 3}});
    testsupport::LogCapture log;
    ComplexObject object(triangle, false);
    EXPECT_FALSE(object.HasMesh());
    EXPECT_EQ(Refusal(log, "poly data"), "a polygon naming point 3 of 3");

    auto malformed = meshtest::Polygons({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
    auto offsets = vtkSmartPointer<vtkIntArray>::New();
    for (int offset : {0, 5}) offsets->InsertNextValue(offset);
    auto connectivity = vtkSmartPointer<vtkIntArray>::New();
    for (int id : {0, 1, 2}) connectivity->InsertNextValue(id);
    auto cells = vtkSmartPointer<vtkCellArray>::New();
    cells->SetData(offsets, connectivity);
    malformed->SetPolys(cells);
    object.SetMesh(malformed, false);
    EXPECT_FALSE(object.HasMesh());
    EXPECT_EQ(Refusal(log, "poly data"), "malformed a polygon");
}

TEST(MeshFileRefusal, AttributeArraysOfTheWrongLengthAreDropped) {
    // Lines among the polygons and a material array sized for the polygons
    // alone, as an OBJ reader leaves them.
    auto box = meshtest::Box({0, 0, 0}, {1, 1, 1});
    auto lines = vtkSmartPointer<vtkCellArray>::New();
    const vtkIdType line[2] = {0, 6};
    lines->InsertNextCell(2, line);
    box->SetLines(lines);
    auto materials = vtkSmartPointer<vtkIntArray>::New();
    materials->SetName("MaterialIds");
    materials->SetNumberOfValues(12);
    box->GetCellData()->AddArray(materials);
    auto shortNormals = vtkSmartPointer<vtkFloatArray>::New();
    shortNormals->SetNumberOfComponents(3);
    shortNormals->SetNumberOfTuples(3);
    shortNormals->SetName("Normals");
    box->GetPointData()->SetNormals(shortNormals);
    auto colours = vtkSmartPointer<vtkIntArray>::New();
    colours->SetName("Colours");
    colours->SetNumberOfValues(8);
    box->GetPointData()->AddArray(colours);

    ComplexObject object(box, false);
    ASSERT_TRUE(object.HasMesh());
    EXPECT_EQ(object.GetMesh()->GetNumberOfPolys(), 12);
    EXPECT_EQ(object.GetMesh()->GetCellData()->GetNumberOfArrays(), 0);
    EXPECT_EQ(object.GetMesh()->GetPointData()->GetNormals(), nullptr);
    EXPECT_NE(object.GetMesh()->GetPointData()->GetArray("Colours"), nullptr);
    EXPECT_TRUE(object.IsClosed());
}

}  // namespace
