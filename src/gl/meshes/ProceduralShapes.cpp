// Tool and outline shapes as mesh objects. Each is reported closed, as its
// users expect, whether or not the surface is.
#include <vtkAppendPolyData.h>

#include <initializer_list>

#include "foundation/logging/Log.h"
#include "gl/meshes/ComplexObjectState.h"
#include "gl/meshes/ShapeStrips.h"

namespace {

ComplexObject::Pointer ShapeObject(vtkPolyData* strips) { return std::make_shared<ComplexObject>(strips, true); }

ComplexObject::Pointer AppendShapes(std::initializer_list<ComplexObject::Pointer> parts) {
    auto append = vtkSmartPointer<vtkAppendPolyData>::New();
    for (const ComplexObject::Pointer& part : parts) append->AddInputData(part->GetMesh());
    append->Update();
    return ShapeObject(append->GetOutput());
}

}  // namespace

ComplexObject::Pointer ComplexObject::MakeHemisphere(const glm::dvec3& centre, const glm::dvec3& towards,
                                                     double radius) {
    return ShapeObject(ShapeStrips::Hemisphere(centre, towards, radius));
}

ComplexObject::Pointer ComplexObject::MakeDisc(const glm::dvec3& centre, const glm::dvec3& facing, double radius) {
    return ShapeObject(ShapeStrips::Disc(centre, facing, radius));
}

ComplexObject::Pointer ComplexObject::MakeSphere(const glm::dvec3& centre, float radius, unsigned slices,
                                                 unsigned stacks) {
    // The steps are whole degrees: outside these ranges a step would be 0
    // (an endless band loop) or a division by zero.
    if (slices < 1 || slices > 360 || stacks < 1 || stacks > 180) {
        Log(LogErrorLine(__LINE__, "ComplexObject::MakeSphere",
                         "slices " + String(slices) + " and stacks " + String(stacks) +
                             " must lie in 1..360 and 1..180"));
        return std::make_shared<ComplexObject>();
    }
    return ShapeObject(ShapeStrips::Sphere(centre, radius, slices, stacks));
}

ComplexObject::Pointer ComplexObject::MakeCylinder(const glm::dvec3& start, const glm::dvec3& end, double radius) {
    return ShapeObject(ShapeStrips::Cylinder(start, end, radius));
}

ComplexObject::Pointer ComplexObject::MakeCapsule(const glm::dvec3& a, const glm::dvec3& b, double radius) {
    // Built as one set of strips, not appended from three objects: only
    // then are the rims' points merged with the tube's, and the drill's
    // inside tests see a closed surface.
    return ShapeObject(ShapeStrips::Capsule(a, b, radius));
}

ComplexObject::Pointer ComplexObject::MakeCrosshair(const glm::dvec3& centre, float halfLength, float radius) {
    const double a = halfLength;
    const glm::dvec3 x(a, 0.0, 0.0), y(0.0, a, 0.0), z(0.0, 0.0, a);
    return AppendShapes({MakeCylinder(centre + x, centre - x, radius), MakeCylinder(centre + y, centre - y, radius),
                         MakeCylinder(centre + z, centre - z, radius)});
}
