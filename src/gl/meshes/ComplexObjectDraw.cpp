// The GL side of a ComplexObject: index list, vertex array and drawing.
#include <GL/glew.h>

#include <vtkCellArray.h>
#include <vtkCellArrayIterator.h>
#include <vtkIdList.h>
#include <vtkPointData.h>
#include <vtkPolygon.h>

#include <algorithm>
#include <iterator>

#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObjectState.h"
#include "gl/window/GLState.h"
#include "gl/meshes/MeshArrays.h"
#include "platform/window/GLWindow.h"

namespace {

// Appends the triangles of one polygon. GL_TRIANGLES with primitive restart
// would draw only the first three points of a larger polygon, so quads and
// larger polygons are cut into triangles here (ear cutting copes with
// concave outlines; a fan serves when it fails on a degenerate one).
void AppendPolygonTriangles(vtkIdType count, const vtkIdType* ids, vtkPoints* points, vtkPolygon* polygon,
                            vtkIdList* triangles, std::vector<std::uint32_t>& indices) {
    if (count == 3) {
        for (vtkIdType i = 0; i < 3; ++i) indices.push_back(static_cast<std::uint32_t>(ids[i]));
        return;
    }
    polygon->Initialize(static_cast<int>(count), ids, points);
    triangles->Reset();
    if (polygon->Triangulate(triangles) && triangles->GetNumberOfIds() == 3 * (count - 2)) {
        for (vtkIdType i = 0; i < triangles->GetNumberOfIds(); ++i)
            indices.push_back(static_cast<std::uint32_t>(ids[triangles->GetId(i)]));
        return;
    }
    for (vtkIdType i = 1; i + 1 < count; ++i) {
        indices.push_back(static_cast<std::uint32_t>(ids[0]));
        indices.push_back(static_cast<std::uint32_t>(ids[i]));
        indices.push_back(static_cast<std::uint32_t>(ids[i + 1]));
    }
}

std::vector<std::uint32_t> TrianglesOnly(const std::vector<std::uint32_t>& polygons) {
    std::vector<std::uint32_t> triangles;
    triangles.reserve(polygons.size());
    std::copy_if(polygons.begin(), polygons.end(), std::back_inserter(triangles),
                 [](std::uint32_t index) { return index != GL::MeshRestartIndex; });
    return triangles;
}

std::uint32_t MakeBuffer(GLenum target, std::size_t bytes, const void* data) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(target, buffer);
    glBufferData(target, static_cast<GLsizeiptr>(bytes), data, GL_STATIC_DRAW);
    return buffer;
}

}  // namespace

void ComplexObject::UploadBuffers() {
    if (!HasMesh()) return;
    // Vertex arrays belong to the context that makes them: without one on
    // this thread there is nothing to make them in.
    if (!platform::GLWindow::IsContextCurrent()) {
        Log(LogErrorLine(__LINE__, "ComplexObject::UploadBuffers", "no current OpenGL context"));
        return;
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (vao != 0) return;
    vtkPolyData* mesh = vtk->mesh;
    const vtkIdType pointCount = mesh->GetNumberOfPoints();
    if (pointCount == 0) {
        Clear();
        return;
    }

    // Each polygon's triangles, then the restart index; polygons of fewer
    // than three points are skipped. The last restart index is not drawn.
    indices.clear();
    indices.reserve(static_cast<std::size_t>(std::min<vtkIdType>(pointCount, 65535)));
    auto polygon = vtkSmartPointer<vtkPolygon>::New();
    auto triangles = vtkSmartPointer<vtkIdList>::New();
    auto cells = vtk::TakeSmartPointer(mesh->GetPolys()->NewIterator());
    for (cells->GoToFirstCell(); !cells->IsDoneWithTraversal(); cells->GoToNextCell()) {
        vtkIdType count = 0;
        const vtkIdType* ids = nullptr;
        cells->GetCurrentCell(count, ids);
        if (count < 3) continue;
        AppendPolygonTriangles(count, ids, mesh->GetPoints(), polygon, triangles, indices);
        indices.push_back(GL::MeshRestartIndex);
    }
    indices.shrink_to_fit();
    if (indices.empty()) {
        indexCount = 0;
        drawnIndexCount = 0;
        Clear();
        return;
    }
    indexCount = static_cast<std::int32_t>(indices.size()) - 1;

    GL::AttribGuard attributes(GL_ALL_ATTRIB_BITS);
    GL::ClientAttribGuard clientAttributes(GL_CLIENT_ALL_ATTRIB_BITS);
    GLuint array = 0;
    glGenVertexArrays(1, &array);
    if (array == 0) {
        Clear();
        return;
    }
    glBindVertexArray(array);
    glEnableClientState(GL_VERTEX_ARRAY);
    positionBuffer = MakeBuffer(GL_ARRAY_BUFFER, GetPointBytes(), GetPointData());
    glVertexPointer(3, GL_FLOAT, 0, nullptr);
    if (vtkDataArray* normals = mesh->GetPointData()->GetNormals()) {
        glEnableClientState(GL_NORMAL_ARRAY);
        normalBuffer = MakeBuffer(GL_ARRAY_BUFFER, static_cast<std::size_t>(pointCount) * 3 * sizeof(float),
                                  normals->GetVoidPointer(0));
        glNormalPointer(GL_FLOAT, 0, nullptr);
    }
    // The card gets the triangles without the restart indices: every polygon
    // is whole triangles, so the restarts change nothing drawn, while Mesa's
    // software pipeline cuts a draw at each one and would shade every
    // triangle alone, its shared corners once per triangle.
    const std::vector<std::uint32_t> drawn = TrianglesOnly(indices);
    indexBuffer = MakeBuffer(GL_ELEMENT_ARRAY_BUFFER, drawn.size() * sizeof(std::uint32_t), drawn.data());
    drawnIndexCount = static_cast<std::int32_t>(drawn.size());
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glOwner = std::this_thread::get_id();
    vao = array;
}

void ComplexObject::DrawElements() const {
    const GLuint array = vao;
    if (array == 0) return;
    glBindVertexArray(array);
    glDrawElements(GL_TRIANGLES, drawnIndexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

void ComplexObject::DrawSolid(const Color& color) {
    GL::SetMeshSolidColor(color);
    // Both do nothing when there is nothing to upload or draw.
    if (vao == 0) UploadBuffers();
    DrawElements();
}

std::vector<std::uint32_t> ComplexObject::GetIndices() const {
    std::lock_guard<std::recursive_mutex> guard(lock);
    return indices;
}

MeshGLNames ComplexObject::TakeGLNames() {
    MeshGLNames names{vao, {positionBuffer, normalBuffer, indexBuffer, 0}, glOwner};
    vao = 0;
    positionBuffer = normalBuffer = indexBuffer = 0;
    glOwner = std::thread::id();
    return names;
}
