#include "anatomy/scene/RegionFromPoints.h"

#include <jama/jama_svd.h>
#include <vtkCleanPolyData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkPolyData.h>
#include <vtkPolyDataNormals.h>
#include <vtkSmartPointer.h>
#include <vtkTransform.h>
#include <vtkTransformPolyDataFilter.h>
#include <vtkTriangleFilter.h>

#include <glm/geometric.hpp>

#include "foundation/logging/Log.h"
#include "gl/meshes/Triangulation.h"

namespace {

// Single precision's machine epsilon: the outline's points are floats, so
// points closer than their rounding are one point.
constexpr double MergeTolerance = 1.1920928955078125e-7;

vtkSmartPointer<vtkPolyData> Cleaned(vtkPolyData* input) {
    auto clean = vtkSmartPointer<vtkCleanPolyData>::New();
    clean->SetInputData(input);
    clean->PointMergingOn();
    clean->ToleranceIsAbsoluteOff();
    clean->SetTolerance(MergeTolerance);
    clean->Update();
    return clean->GetOutput();
}

// The right singular vector of the centred points with the smallest
// singular value: the normal of the plane that fits them best.
glm::dvec3 LeastSpreadDirection(const std::vector<glm::dvec3>& points, const glm::dvec3& centroid) {
    TNT::Array2D<double> a(int(points.size()), 3);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::dvec3 d = points[i] - centroid;
        for (int k = 0; k < 3; ++k) a[int(i)][k] = d[k];
    }
    JAMA::SVD<double> svd(a);
    TNT::Array2D<double> v;
    svd.getV(v);
    return glm::normalize(glm::dvec3(v[0][2], v[1][2], v[2][2]));
}

ComplexObject::Pointer BuildRegion(std::vector<glm::dvec3> points, const glm::dvec3& q) {
    glm::dvec3 centroid(0.0);
    for (const glm::dvec3& p : points) centroid += p;
    centroid /= double(points.size());
    const glm::dvec3 u = LeastSpreadDirection(points, centroid);
    for (glm::dvec3& p : points) p -= u * glm::dot(u, p - centroid);
    const glm::dvec3 e = u * q;

    vtkSmartPointer<vtkPolyData> filled = PolygonSet::ToPolyData(TriangulatePolygon(points, u));
    if (!filled || filled->GetNumberOfPoints() < 3) return nullptr;
    filled = Cleaned(filled);

    auto extrude = vtkSmartPointer<vtkLinearExtrusionFilter>::New();
    extrude->SetInputData(filled);
    extrude->SetExtrusionTypeToVectorExtrusion();
    extrude->SetVector(u.x, u.y, u.z);
    extrude->SetScaleFactor(glm::length(e));
    extrude->CappingOn();
    auto triangles = vtkSmartPointer<vtkTriangleFilter>::New();
    triangles->SetInputConnection(extrude->GetOutputPort());
    triangles->Update();
    vtkSmartPointer<vtkPolyData> slab = Cleaned(triangles->GetOutput());
    // The extrusion copies the outline's triangles to both caps with one
    // winding, so one cap faces inwards: the slab's volume (and every
    // measure by the divergence theorem) would be wrong. Turned outwards.
    auto outwards = vtkSmartPointer<vtkPolyDataNormals>::New();
    outwards->SetInputData(slab);
    outwards->ConsistencyOn();
    outwards->AutoOrientNormalsOn();
    outwards->SplittingOff();
    // With no normals asked for, the filter leaves the polygons as they are.
    outwards->ComputePointNormalsOn();
    outwards->Update();

    auto centre = vtkSmartPointer<vtkTransform>::New();
    centre->Translate(-e.x / 2, -e.y / 2, -e.z / 2);
    auto move = vtkSmartPointer<vtkTransformPolyDataFilter>::New();
    move->SetInputData(outwards->GetOutput());
    move->SetTransform(centre);
    move->Update();
    return std::make_shared<ComplexObject>(move->GetOutput());
}

}  // namespace

ComplexObject::Pointer RegionFromPoints(const std::vector<glm::dvec3>& points, const glm::dvec3& extrusion) {
    if (points.size() <= 2) {
        Log("Points == Empty");
        return nullptr;
    }
    try {
        return BuildRegion(points, extrusion);
    } catch (...) {
        return nullptr;
    }
}
