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
    // Longitude phi stands at 180 - phi: the ring runs the other way round,
    // which keeps a shape built on the frame wound outwards when n is
    // reversed without reversing u.
    bool mirrored = false;
};

Frame FrameAround(const glm::dvec3& centre, const glm::dvec3& target) {
    const glm::dvec3 d = centre - target;
    Frame frame;
    frame.u = glm::normalize(glm::cross(d, glm::dvec3(1.0, 1.0, 1.0)));
    frame.w = glm::normalize(glm::cross(d, frame.u));
    frame.n = glm::normalize(glm::cross(frame.u, frame.w));
    return frame;
}

struct CosSin {
    double cos, sin;
};

// Exact at the quarter turns: at a pole cos theta is then 0, every point of
// the pole's ring is the pole itself and the points merge into one, where
// cos(pi/2) ~ 6e-17 would leave a ring of distinct points around a hole.
CosSin CosSinOfDegrees(int degrees) {
    switch (((degrees % 360) + 360) % 360) {
        case 0:
            return {1.0, 0.0};
        case 90:
            return {0.0, 1.0};
        case 180:
            return {-1.0, 0.0};
        case 270:
            return {0.0, -1.0};
        default:
            return {std::cos(degrees * RadiansPerDegree), std::sin(degrees * RadiansPerDegree)};
    }
}

glm::dvec3 Ring(const Frame& frame, int degrees) {
    // Taken into 0..359 so that a mirrored ring point is computed exactly as
    // the unmirrored one at the same place.
    const CosSin phi = CosSinOfDegrees(frame.mirrored ? (540 - degrees % 360) % 360 : degrees);
    return phi.cos * frame.u + phi.sin * frame.w;
}

// P(theta, phi) = C + r (cos theta ring(phi) - sin theta n). At theta = 0
// this is C + r ring(phi) to the last bit, the ring point of a tube end.
glm::dvec3 SurfacePoint(const glm::dvec3& centre, double radius, const Frame& frame, int theta, int phi) {
    const CosSin t = CosSinOfDegrees(theta);
    return centre + radius * (t.cos * Ring(frame, phi) - t.sin * frame.n);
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
void AddLatitudeBands(StripBuilder& builder, const glm::dvec3& centre, double radius, const Frame& frame,
                      int firstLatitude, int latitudeStep, int longitudeStep) {
    for (int theta = firstLatitude; theta < 90; theta += latitudeStep) {
        std::vector<glm::dvec3> band;
        for (int phi = 0; phi < 360; phi += longitudeStep) {
            band.push_back(SurfacePoint(centre, radius, frame, theta, phi));
            band.push_back(SurfacePoint(centre, radius, frame, theta + latitudeStep, phi));
        }
        builder.AddBand(band);
    }
}

vtkSmartPointer<vtkPolyData> LatitudeBands(const glm::dvec3& centre, double radius, const Frame& frame,
                                           int firstLatitude, int latitudeStep, int longitudeStep) {
    StripBuilder builder;
    AddLatitudeBands(builder, centre, radius, frame, firstLatitude, latitudeStep, longitudeStep);
    return builder.Build();
}

// A tube between two rings of the points every longitudeStep degrees around
// the frame's axis, one ring about each end.
void AddTube(StripBuilder& builder, const glm::dvec3& start, const glm::dvec3& end, double radius,
             const Frame& frame, int longitudeStep) {
    std::vector<glm::dvec3> band;
    for (int phi = 0; phi < 360; phi += longitudeStep) {
        band.push_back(start + radius * Ring(frame, phi));
        band.push_back(end + radius * Ring(frame, phi));
    }
    builder.AddBand(band);
}

constexpr int HemisphereLatitudeStep = 5;
constexpr int HemisphereLongitudeStep = 10;

}  // namespace

vtkSmartPointer<vtkPolyData> Hemisphere(const glm::dvec3& centre, const glm::dvec3& towards, double radius) {
    return LatitudeBands(centre, radius, FrameAround(centre, towards), 0, HemisphereLatitudeStep,
                         HemisphereLongitudeStep);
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
    StripBuilder builder;
    AddTube(builder, start, end, radius, FrameAround(start, end), 30);
    return builder.Build();
}

vtkSmartPointer<vtkPolyData> Capsule(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    // One frame, its axis n along a - b, for the tube and both caps: the
    // tube's end rings are then the caps' rims point for point, to the last
    // bit, and merge with them into one closed surface. The cap at a turns
    // the other way (pole a + r n) on the same u and w, its ring mirrored so
    // that its triangles face outwards like the others'.
    const Frame frame = FrameAround(a, b);
    const Frame reversed{frame.u, frame.w, -frame.n, true};
    StripBuilder builder;
    AddLatitudeBands(builder, b, radius, frame, 0, HemisphereLatitudeStep, HemisphereLongitudeStep);
    AddTube(builder, a, b, radius, frame, HemisphereLongitudeStep);
    AddLatitudeBands(builder, a, radius, reversed, 0, HemisphereLatitudeStep, HemisphereLongitudeStep);
    return builder.Build();
}

}  // namespace ShapeStrips
