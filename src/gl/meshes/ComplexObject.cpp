#include "gl/meshes/ComplexObject.h"

#include <vtkCleanPolyData.h>
#include <vtkCellArrayIterator.h>
#include <vtkDataArray.h>
#include <vtkIdList.h>
#include <vtkErrorCode.h>
#include <vtkFloatArray.h>
#include <vtkImageData.h>
#include <vtkImageStencil.h>
#include <vtkMassProperties.h>
#include <vtkOBJReader.h>
#include <vtkPointData.h>
#include <vtkPolyDataNormals.h>
#include <vtkPolyDataReader.h>
#include <vtkPolyDataToImageStencil.h>
#include <vtkReverseSense.h>
#include <vtkSTLReader.h>
#include <vtkSTLWriter.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <exception>
#include <limits>
#include <string>

#include "foundation/files/File.h"
#include "foundation/logging/Log.h"
#include "foundation/paths/NativePath.h"
#include "gl/meshes/BoundaryEdges.h"
#include "gl/meshes/ComplexObjectState.h"
#include "gl/meshes/MeshFileChecks.h"
#include "gl/meshes/MeshGeometryCheck.h"

namespace {

// Uploads and point accessors read 12 bytes per point and per normal. A
// reader may hand over doubles (a legacy file that says so), so the mesh
// is brought to floats once here rather than misread later.
void UseFloatStorage(vtkPolyData* mesh) {
    vtkPoints* points = mesh->GetPoints();
    if (points && points->GetDataType() != VTK_FLOAT) {
        auto floats = vtkSmartPointer<vtkPoints>::New();
        floats->SetDataTypeToFloat();
        floats->SetNumberOfPoints(points->GetNumberOfPoints());
        for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) floats->SetPoint(i, points->GetPoint(i));
        mesh->SetPoints(floats);
    }
    vtkDataArray* normals = mesh->GetPointData()->GetNormals();
    if (!normals) return;
    if (normals->GetNumberOfComponents() != 3 || normals->GetNumberOfTuples() != mesh->GetNumberOfPoints()) {
        mesh->GetPointData()->SetNormals(nullptr);
    } else if (normals->GetDataType() != VTK_FLOAT) {
        auto floats = vtkSmartPointer<vtkFloatArray>::New();
        floats->DeepCopy(normals);
        mesh->GetPointData()->SetNormals(floats);
    }
}

// VTK's cell map rejects polygons of fewer than three points, and the
// search structures then read cells that were never mapped: such polygons
// (a malformed file's "faces" of one or two points) are no surface anyway.
void DropDegeneratePolygons(vtkPolyData* mesh) {
    vtkCellArray* polys = mesh->GetPolys();
    if (!polys || polys->GetNumberOfCells() == 0) return;
    bool degenerate = false;
    auto cells = vtk::TakeSmartPointer(polys->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal() && !degenerate; cells->GoToNextCell())
        degenerate = cells->GetCurrentCell()->GetNumberOfIds() < 3;
    if (!degenerate) return;
    auto kept = vtkSmartPointer<vtkCellArray>::New();
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        if (count >= 3) kept->InsertNextCell(count, ids);
    }
    mesh->SetPolys(kept);
}

bool HasNormalsWithStorage(vtkPolyData* polyData) {
    vtkDataArray* normals = polyData->GetPointData()->GetNormals();
    return normals && normals->GetNumberOfTuples() > 0;
}

// Polygons as they are; anything else (triangle strips of the procedural
// shapes) becomes triangles with point normals and merged points.
vtkSmartPointer<vtkPolyData> PolygonMesh(vtkPolyData* polyData) {
    auto mesh = vtkSmartPointer<vtkPolyData>::New();
    if (polyData->GetNumberOfPolys() > 0) {
        mesh->DeepCopy(polyData);
        return mesh;
    }
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputData(polyData);
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    if (HasNormalsWithStorage(polyData)) {
        clean->SetInputConnection(triangles->GetOutputPort());
    } else {
        auto normals = vtkSmartPointer<vtkPolyDataNormals>::New();
        normals->SetInputConnection(triangles->GetOutputPort());
        normals->ComputePointNormalsOn();
        normals->SplittingOff();
        clean->SetInputConnection(normals->GetOutputPort());
    }
    clean->Update();
    mesh->DeepCopy(clean->GetOutput());
    return mesh;
}

bool DiagonalIsNumber(const vtkBoundingBox& bounds) { return !std::isnan(bounds.GetDiagonalLength()); }

void LogRefusedMesh(const String& source, const std::string& problem) {
    Log("Mesh refused: " + source + ": " + String(problem));
}

}  // namespace

vtkSmartPointer<vtkTransform> TransformFromMatrix(const glm::dmat4& m) {
    double rows[16];
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column) rows[row * 4 + column] = m[column][row];
    auto transform = vtkSmartPointer<vtkTransform>::New();
    transform->SetMatrix(rows);
    return transform;
}

ComplexObject::ComplexObject(const String& text) : vtk(std::make_unique<VtkState>()) {
    const String source = "legacy text";
    const std::string problem = text.size() > std::size_t(std::numeric_limits<int>::max())
                                    ? std::string("a text too long for the reader")
                                    : LegacyPolyDataProblem(text);
    if (!problem.empty()) {
        LogRefusedMesh(source, problem);
        return;
    }
    auto reader = vtkSmartPointer<vtkPolyDataReader>::New();
    reader->ReadFromInputStringOn();
    reader->SetInputString(text.data(), static_cast<int>(text.size()));
    reader->Update();
    SetMeshFrom(reader->GetOutput(), false, source);
}

ComplexObject::ComplexObject(vtkPolyData* polyData, bool closedKnown) : vtk(std::make_unique<VtkState>()) {
    if (polyData) SetMesh(polyData, closedKnown);
}

ComplexObject::~ComplexObject() { Clear(); }

ComplexObject::Pointer ComplexObject::Create(const String& text) { return std::make_shared<ComplexObject>(text); }

template <class Reader>
ComplexObject::Pointer ComplexObject::ReadMeshFile(const String& path, MeshFileCheck check) {
    if (path.empty()) return nullptr;
    auto object = std::make_shared<ComplexObject>();
    const std::vector<std::uint8_t> bytes = ReadFileBytes(path);
    const std::string problem =
        bytes.empty() ? std::string("no data") : check({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
    if (!problem.empty()) {
        LogRefusedMesh(path, problem);
        return object;
    }
    try {
        auto reader = vtkSmartPointer<Reader>::New();
        reader->SetFileName(ToNativePath(path).c_str());
        reader->Update();
        vtkPolyData* read = reader->GetOutput();
        // A file the reader made nothing of, or whose points no drawing or
        // search could use, is refused with its reason like the others.
        if (!read || read->GetNumberOfPoints() == 0 || read->GetNumberOfCells() == 0) {
            LogRefusedMesh(path, "no faces the reader could read");
            return object;
        }
        if (const std::string coordinates = PointCoordinateProblem(read->GetPoints()); !coordinates.empty()) {
            LogRefusedMesh(path, coordinates);
            return object;
        }
        object->SetMeshFrom(read, false, path);
        return object;
    } catch (const std::exception& e) {
        LogRefusedMesh(path, std::string("the reader failed: ") + e.what());
        return nullptr;
    } catch (...) {
        LogRefusedMesh(path, "the reader failed");
        return nullptr;
    }
}

ComplexObject::Pointer ComplexObject::LoadSTL(const String& path) {
    return ReadMeshFile<vtkSTLReader>(path, StlFileProblem);
}

ComplexObject::Pointer ComplexObject::LoadOBJ(const String& path) {
    return ReadMeshFile<vtkOBJReader>(path, ObjFileProblem);
}

ComplexObject::Pointer ComplexObject::Transformed(const glm::dmat4& m) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->mesh || vtk->mesh->GetNumberOfPoints() == 0 || vtk->mesh->GetNumberOfPolys() == 0) return nullptr;
    auto filter = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    filter->SetInputData(vtk->mesh);
    filter->SetTransform(TransformFromMatrix(m));
    filter->Update();
    // A mirroring matrix turns the winding inside out; the copy faces
    // outward like the original.
    if (glm::determinant(glm::dmat3(m)) < 0.0) {
        auto facing = vtkSmartPointer<vtkReverseSense>::New();
        facing->SetInputConnection(filter->GetOutputPort());
        facing->ReverseCellsOn();
        facing->ReverseNormalsOff();
        facing->Update();
        return std::make_shared<ComplexObject>(facing->GetOutput(), false);
    }
    return std::make_shared<ComplexObject>(filter->GetOutput(), false);
}

void ComplexObject::SetMesh(vtkPolyData* polyData, bool closedKnown) { SetMeshFrom(polyData, closedKnown, "poly data"); }

void ComplexObject::SetMeshFrom(vtkPolyData* polyData, bool closedKnown, const String& source) {
    if (!polyData || polyData->GetNumberOfPoints() == 0 || polyData->GetNumberOfCells() == 0) return;
    std::string problem;
    vtkSmartPointer<vtkPolyData> checked = CheckedGeometry(polyData, problem);
    if (!checked) return LogRefusedMesh(source, problem);
    std::lock_guard<std::recursive_mutex> guard(lock);
    vtkSmartPointer<vtkPolyData> mesh = PolygonMesh(checked);
    mesh->SetVerts(nullptr);
    mesh->SetLines(nullptr);
    mesh->SetStrips(nullptr);
    DropDegeneratePolygons(mesh);
    UseFloatStorage(mesh);
    vtk->mesh = mesh;
    vtk->bounds.SetBounds(mesh->GetBounds());

    // Without polygons the search structures would have no cells to hold.
    const bool searchable =
        mesh->GetNumberOfPoints() > 0 && mesh->GetNumberOfPolys() > 0 && DiagonalIsNumber(vtk->bounds);
    vtk->DropSearchStructures();
    if (searchable) {
        vtk->searchable = true;
        // The search structures wait for their first use (BspTree,
        // CellLocator). Building them would make the cell map the mesh then
        // keeps: it is made now, while no other thread sees the mesh.
        mesh->BuildCells();
        // Measured with the closedness the object had before this call: a new
        // object counts as closed, so its volume always comes from the filter.
        ComputeMeasures();
    }
    if (!closedKnown) closed = TestClosed();
}

void ComplexObject::ComputeMeasures() {
    auto surface = vtkSmartPointer<vtkPolyData>::New();
    surface->SetPoints(vtk->mesh->GetPoints());
    surface->SetPolys(vtk->mesh->GetPolys());
    auto mass = vtkSmartPointer<vtkMassProperties>::New();
    // The filter only measures triangles: larger polygons (quads of an OBJ
    // file) would be left out of both measures.
    if (surface->GetPolys()->GetMaxCellSize() > 3) {
        auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
        triangles->SetInputData(surface);
        mass->SetInputConnection(triangles->GetOutputPort());
    } else {
        mass->SetInputData(surface);
    }
    mass->Update();
    surfaceArea = mass->GetSurfaceArea();
    volume = closed ? mass->GetVolume() : 0.01;
}

bool ComplexObject::TestClosed() const { return !HasBoundaryEdges(vtk->mesh); }

vtkModifiedBSPTree* ComplexObject::VtkState::BspTree() {
    if (!searchable) return nullptr;
    if (!bspTree) {
        bspTree = vtkSmartPointer<vtkModifiedBSPTree>::New();
        bspTree->SetDataSet(mesh);
        bspTree->AutomaticOff();
        bspTree->LazyEvaluationOff();
        bspTree->BuildLocator();
    }
    return bspTree;
}

vtkStaticCellLocator* ComplexObject::VtkState::CellLocator() {
    if (!searchable) return nullptr;
    if (!cellLocator) {
        cellLocator = vtkSmartPointer<vtkStaticCellLocator>::New();
        cellLocator->SetDataSet(mesh);
        cellLocator->BuildLocator();
    }
    return cellLocator;
}

void ComplexObject::Clear() {
    MeshGLNames names;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        vtk->DropSearchStructures();
        vtk->mesh = nullptr;
        if (vao != 0) names = TakeGLNames();
    }
    // Outside the lock: handing the names to the main thread may wait for
    // a render task that queries this object.
    ReleaseMeshGLNames(names);
}

bool ComplexObject::HasMesh() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return vtk->mesh && vtk->mesh->GetNumberOfPolys() > 0;
}

bool ComplexObject::HasEdgeList() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return vtk->edgeList && vtk->edgeList->GetNumberOfCells() > 0;
}

bool ComplexObject::HasGeometry() const { return HasMesh() || HasEdgeList(); }

std::int64_t ComplexObject::GetPointCount() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return vtk->mesh ? vtk->mesh->GetNumberOfPoints() : 0;
}

std::size_t ComplexObject::GetPointBytes() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->mesh || !vtk->mesh->GetPoints()) return 0;
    return static_cast<std::size_t>(vtk->mesh->GetNumberOfPoints()) * 3 * sizeof(float);
}

const float* ComplexObject::GetPointData() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->mesh || !vtk->mesh->GetPoints()) return nullptr;
    return static_cast<const float*>(vtk->mesh->GetPoints()->GetVoidPointer(0));
}

bool ComplexObject::IsClosed() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return closed;
}

double ComplexObject::GetSurfaceArea() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return surfaceArea;
}

double ComplexObject::GetVolume() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return volume;
}

vtkPolyData* ComplexObject::GetMesh() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return vtk->mesh;
}

vtkBoundingBox ComplexObject::GetBounds() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return vtk->bounds;
}

bool ComplexObject::SaveSTL(const String& path) const {
    if (path.empty()) return false;
    // ASCII STL, the writer's default, with its default header: the export's
    // agreed file format. Binary STL would be about a fifth of the size and
    // far quicker to write, but it changes what users' tools receive.
    auto writer = vtkSmartPointer<vtkSTLWriter>::New();
    writer->SetFileName(ToNativePath(path).c_str());
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!vtk->mesh) return false;
    writer->SetInputData(vtk->mesh);
    // A file that cannot be created is a failure, not a saved mesh.
    return writer->Write() == 1 && writer->GetErrorCode() == vtkErrorCode::NoError;
}

vtkSmartPointer<vtkImageData> ComplexObject::Rasterize(vtkImageData* image, const glm::dmat4& m) const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (!closed || !image) return nullptr;
    // A cleared object rasterises as an empty surface: nothing inside.
    vtkSmartPointer<vtkPolyData> mesh = vtk->mesh ? vtk->mesh : vtkSmartPointer<vtkPolyData>::New();
    auto transformed = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    transformed->SetInputData(mesh);
    transformed->SetTransform(TransformFromMatrix(m));
    auto stencil = vtkSmartPointer<vtkPolyDataToImageStencil>::New();
    stencil->SetInputConnection(transformed->GetOutputPort());
    stencil->SetOutputOrigin(image->GetOrigin());
    stencil->SetOutputSpacing(image->GetSpacing());
    stencil->SetOutputWholeExtent(image->GetExtent());
    stencil->SetTolerance(0.0);
    auto masked = vtkSmartPointer<vtkImageStencil>::New();
    masked->SetInputData(image);
    masked->SetStencilConnection(stencil->GetOutputPort());
    masked->ReverseStencilOff();
    masked->SetBackgroundColor(0.0, 0.0, 0.0, 0.0);
    masked->Update();
    auto result = vtkSmartPointer<vtkImageData>::New();
    result->ShallowCopy(masked->GetOutput());
    return result;
}
