#include "gl/meshes/Triangulation.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkDoubleArray.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkSmartPointer.h>
#include <vtkTriangleFilter.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

#include "foundation/logging/Log.h"

namespace {

// What the callbacks collect while one outline is tessellated. Only the
// thread holding TriangulatorLock touches it.
struct TriangulatorState {
    GLenum type = 0;
    std::vector<glm::dvec3> vertices;
    // Points the tessellator makes where the outline crosses itself. It
    // hands them back later by address, so they must not move until the
    // polygon ends: a list never moves its nodes.
    std::list<glm::dvec3> combined;
    std::unique_ptr<std::vector<TriangulatedPrimitive>> output;
};

std::mutex TriangulatorLock;
TriangulatorState State;

// The combined points stay: the tessellator makes them all before it
// reports the first primitive and refers to them from any later one.
void GLAPIENTRY OnBegin(GLenum type) {
    State.type = type;
    State.vertices.clear();
}

void GLAPIENTRY OnVertex(void* data) {
    if (!data) {
        Log("WTF?!!@#!%$!");
        return;
    }
    const GLdouble* xyz = static_cast<const GLdouble*>(data);
    State.vertices.emplace_back(xyz[0], xyz[1], xyz[2]);
}

void GLAPIENTRY OnEnd() {
    if (State.output && !State.vertices.empty())
        State.output->push_back({static_cast<std::int32_t>(State.type), State.vertices});
}

void GLAPIENTRY OnCombine(GLdouble coordinates[3], void*[4], GLfloat[4], void** outData) {
    State.combined.emplace_back(coordinates[0], coordinates[1], coordinates[2]);
    *outData = &State.combined.back();
}

void GLAPIENTRY OnError(GLenum code) {
    const GLubyte* text = gluErrorString(code);
    Log(LogErrorLine(41, "tessError",
                     String(static_cast<unsigned int>(code)) + " " +
                         String(text ? reinterpret_cast<const char*>(text) : "")));
}

// Registered only for its effect: with an edge-flag callback the tessellator
// reports independent triangles, never fans or strips.
void GLAPIENTRY OnEdgeFlag(GLboolean) {}

template <class Callback>
void Register(GLUtesselator* tess, GLenum which, Callback callback) {
    gluTessCallback(tess, which, reinterpret_cast<_GLUfuncptr>(callback));
}

// The normal at vertex j from its neighbours in the whole list, j - 1 and
// j + 1 (wrapping). Where a triangle ends and the next begins those
// neighbours can coincide or line up with the vertex, and the cross product
// vanishes: that vertex takes its own triangle's normal instead of NaN.
glm::dvec3 VertexNormal(const std::vector<glm::dvec3>& vertices, std::size_t j) {
    const std::size_t n = vertices.size();
    const glm::dvec3& here = vertices[j];
    glm::dvec3 normal = glm::cross(vertices[(j + n - 1) % n] - here, vertices[(j + 1) % n] - here);
    if (glm::dot(normal, normal) > 0.0) return glm::normalize(normal);
    const std::size_t first = j - j % 3;
    if (first + 2 < n) normal = glm::cross(vertices[first + 1] - vertices[first], vertices[first + 2] - vertices[first]);
    return glm::dot(normal, normal) > 0.0 ? glm::normalize(normal) : glm::dvec3(0.0);
}

}  // namespace

std::vector<TriangulatedPrimitive> TriangulateOutline(const std::vector<glm::dvec3>& outline,
                                                      const glm::dvec3& normal) {
    if (outline.size() < 3) return {};
    std::lock_guard<std::mutex> guard(TriangulatorLock);
    State.vertices.clear();
    State.vertices.reserve(100);
    State.combined.clear();
    State.output = std::make_unique<std::vector<TriangulatedPrimitive>>();

    if (GLUtesselator* tess = gluNewTess()) {
        Register(tess, GLU_TESS_BEGIN, OnBegin);
        Register(tess, GLU_TESS_VERTEX, OnVertex);
        Register(tess, GLU_TESS_END, OnEnd);
        Register(tess, GLU_TESS_COMBINE, OnCombine);
        Register(tess, GLU_TESS_ERROR, OnError);
        Register(tess, GLU_TESS_EDGE_FLAG, OnEdgeFlag);
        gluTessProperty(tess, GLU_TESS_TOLERANCE, 0.001);
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);

        // The tessellator keeps the vertex addresses until the polygon ends:
        // the points stay in this copy, which outlives it.
        std::vector<glm::dvec3> points = outline;
        gluTessBeginPolygon(tess, nullptr);
        gluTessBeginContour(tess);
        gluTessNormal(tess, normal.x, normal.y, normal.z);
        for (glm::dvec3& point : points) gluTessVertex(tess, &point.x, &point.x);
        gluTessEndContour(tess);
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
    }

    std::vector<TriangulatedPrimitive> result = std::move(*State.output);
    State.output.reset();
    State.combined.clear();
    return result;
}

std::vector<TriangulatedPrimitive> TriangulatePolygon(std::vector<glm::dvec3> outline, const glm::dvec3& normal) {
    std::vector<glm::dvec3> distinct;
    distinct.reserve(outline.size());
    for (const glm::dvec3& point : outline)
        if (std::find(distinct.begin(), distinct.end(), point) == distinct.end()) distinct.push_back(point);
    if (distinct.size() <= 3) return {};
    return TriangulateOutline(distinct, normal);
}

vtkSmartPointer<vtkPolyData> TriangulatedPrimitive::ToPolyData() const {
    const vtkIdType n = static_cast<vtkIdType>(vertices.size());
    auto points = vtkSmartPointer<vtkPoints>::New();
    points->SetDataTypeToFloat();
    for (const glm::dvec3& v : vertices) points->InsertNextPoint(v.x, v.y, v.z);

    auto triangles = vtkSmartPointer<vtkCellArray>::New();
    for (vtkIdType k = 0; 3 * k < n; ++k) {
        const vtkIdType ids[3] = {3 * k, 3 * k + 1, 3 * k + 2};
        triangles->InsertNextCell(3, ids);
    }

    auto normals = vtkSmartPointer<vtkDoubleArray>::New();
    normals->SetNumberOfComponents(3);
    normals->SetNumberOfTuples(n);
    for (vtkIdType j = 0; j < n; ++j) {
        const glm::dvec3 normal = VertexNormal(vertices, static_cast<std::size_t>(j));
        normals->SetTuple3(j, normal.x, normal.y, normal.z);
    }

    auto polyData = vtkSmartPointer<vtkPolyData>::New();
    polyData->SetPoints(points);
    polyData->SetPolys(triangles);
    polyData->GetPointData()->SetNormals(normals);
    return polyData;
}

vtkSmartPointer<vtkPolyData> PolygonSet::ToPolyData(const std::vector<TriangulatedPrimitive>& primitives) {
    if (primitives.empty()) return nullptr;
    vtkSmartPointer<vtkPolyData> joined;
    if (primitives.size() == 1) {
        joined = primitives.front().ToPolyData();
    } else {
        auto append = vtkSmartPointer<vtkAppendPolyData>::New();
        for (const TriangulatedPrimitive& primitive : primitives) append->AddInputData(primitive.ToPolyData());
        append->Update();
        joined = append->GetOutput();
    }
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputData(joined);
    triangles->Update();
    return triangles->GetOutput();
}
