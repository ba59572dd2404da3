#include "gl/meshes/ShapeStrips.h"

#include <vtkCellArray.h>
#include <vtkPoints.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <vector>

namespace ShapeStrips {
namespace {

constexpr double RadiansPerDegree = 0.017453292519943295;

struct Frame {
    glm::dvec3 u, w, n;
};

Frame FrameAround(const glm::dvec3& centre, const glm::dvec3& target) {
    const glm::dvec3 d = centre - target;
    Frame frame;
    frame.u = glm::normalize(glm::cross(d, glm::dvec3(1.0, 1.0, 1.0)));
    frame.w = glm::normalize(glm::cross(d, frame.u));
    frame.n = glm::normalize(glm::cross(frame.u, frame.w));
    return frame;
}

glm::dvec3 Ring(const Frame& frame, int degrees) {
    const double phi = degrees * RadiansPerDegree;
    return std::cos(phi) * frame.u + std::sin(phi) * frame.w;
}

// P(theta, phi) = C + r (cos theta ring(phi) - sin theta n).
glm::dvec3 SurfacePoint(const glm::dvec3& centre, double radius, const Frame& frame, int theta, int phi) {
    const double t = theta * RadiansPerDegree;
    return centre + radius * (std::cos(t) * Ring(frame, phi) - std::sin(t) * frame.n);
}

class StripBuilder {
public:
    StripBuilder() { points->SetDataTypeToFloat(); }

    vtkIdType Add(const glm::dvec3& p) { return points->InsertNextPoint(p.x, p.y, p.z); }

    void AddStrip(const std::vector<vtkIdType>& ids) {
        strips->InsertNextCell(static_cast<vtkIdType>(ids.size()), ids.data());
    }

    // Each band is one strip of point pairs, closed by repeating its first pair.
    void AddBand(const std::vector<glm::dvec3>& pairs) {
        std::vector<vtkIdType> ids;
        ids.reserve(pairs.size() + 2);
        for (const glm::dvec3& p : pairs) ids.push_back(Add(p));
        if (ids.size() >= 2) {
            ids.push_back(ids[0]);
            ids.push_back(ids[1]);
        }
        AddStrip(ids);
    }

    vtkSmartPointer<vtkPolyData> Build() {
        auto polyData = vtkSmartPointer<vtkPolyData>::New();
        polyData->SetPoints(points);
        polyData->SetStrips(strips);
        return polyData;
    }

private:
    vtkSmartPointer<vtkPoints> points = vtkSmartPointer<vtkPoints>::New();
    vtkSmartPointer<vtkCellArray> strips = vtkSmartPointer<vtkCellArray>::New();
};

// Bands of latitudeStep degrees from firstLatitude while a band starts
// below 90, each a ring of point pairs every longitudeStep degrees.
vtkSmartPointer<vtkPolyData> LatitudeBands(const glm::dvec3& centre, double radius, const Frame& frame,
                                           int firstLatitude, int latitudeStep, int longitudeStep) {
    StripBuilder builder;
    for (int theta = firstLatitude; theta < 90; theta += latitudeStep) {
        std::vector<glm::dvec3> band;
        for (int phi = 0; phi < 360; phi += longitudeStep) {
            band.push_back(SurfacePoint(centre, radius, frame, theta, phi));
            band.push_back(SurfacePoint(centre, radius, frame, theta + latitudeStep, phi));
        }
        builder.AddBand(band);
    }
    return builder.Build();
}

}  // namespace

vtkSmartPointer<vtkPolyData> Hemisphere(const glm::dvec3& centre, const glm::dvec3& towards, double radius) {
    return LatitudeBands(centre, radius, FrameAround(centre, towards), 0, 5, 10);
}

vtkSmartPointer<vtkPolyData> Disc(const glm::dvec3& centre, const glm::dvec3& facing, double radius) {
    const Frame frame = FrameAround(centre, facing);
    StripBuilder builder;
    const vtkIdType middle = builder.Add(centre);
    for (int phi = 0; phi <= 360; phi += 10) builder.Add(centre + radius * Ring(frame, phi));
    // Alternating fan and degenerate triangles around the centre.
    std::vector<vtkIdType> ids{1};
    for (vtkIdType k = 2; k <= 37; ++k) {
        ids.push_back(middle);
        ids.push_back(k);
    }
    builder.AddStrip(ids);
    return builder.Build();
}

vtkSmartPointer<vtkPolyData> Sphere(const glm::dvec3& centre, double radius, unsigned slices, unsigned stacks) {
    const Frame frame = FrameAround(centre, centre + glm::dvec3(0.0, 0.0, radius));
    return LatitudeBands(centre, radius, frame, -90, static_cast<int>(180 / stacks), static_cast<int>(360 / slices));
}

vtkSmartPointer<vtkPolyData> Cylinder(const glm::dvec3& start, const glm::dvec3& end, double radius) {
    const Frame frame = FrameAround(start, end);
    std::vector<glm::dvec3> band;
    for (int phi = 0; phi <= 330; phi += 30) {
        band.push_back(start + radius * Ring(frame, phi));
        band.push_back(end + radius * Ring(frame, phi));
    }
    StripBuilder builder;
    builder.AddBand(band);
    return builder.Build();
}

}  // namespace ShapeStrips
