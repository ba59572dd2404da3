#pragma once
// The arithmetic of the billboard handles and of the view's gestures, apart
// from the view so it can be checked without a scene: a working copy of a
// billboard's placement and what each gesture does to it.
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

class Element;

// A billboard's placement as the tool edits it: the plane, the picture's
// centre in template coordinates, template units per picture pixel (a
// negative component mirrors), and tilt and rotation in degrees.
struct BillboardPlacement {
    glm::dmat4 orientation{1.0};
    glm::dvec3 offset{0.0};
    glm::dvec2 scale{1.0, 1.0};
    double tilt = 0.0;
    double rotation = 0.0;
};

// The element's placement, under the billboard lock; the default without an
// element.
BillboardPlacement ReadPlacement(const Element* element);
// Sets the whole placement on the element, which saves its billboard
// document. Nothing without an element.
void ApplyPlacement(Element* element, const BillboardPlacement& placement);

// 1, 0 or -1: a scale that reached exactly 0 stays there under its handle.
double Sign(double x);

// The five handles of the view.
enum class BillboardHandle { RotateRight, ResizeLeft, ResizeRight, ResizeTop, ResizeBottom };

// A left drag of (dx, dy) on the handle. The rotation handle adds pi/180 of
// a degree per unit of drag (the stored rotation is in degrees), turning the
// other way in a flipped view; a resize handle changes its axis by one unit
// per 300 units of drag, growing the magnitude and keeping a mirror.
void DragHandle(BillboardPlacement& placement, BillboardHandle handle, double dx, double dy, bool flipped);
// A right click on the handle: the rotation back to 0, or the handle's axis
// back to one template unit per pixel with its sign kept.
void ResetHandle(BillboardPlacement& placement, BillboardHandle handle);

// How far a left drag of (dx, dy) moves the picture: along the plane's two
// axes, six units of drag a template unit, divided by the zoom. The caller
// has already negated dy in a flipped view.
glm::dvec3 DragOffset(const glm::dvec4& xAxis, const glm::dvec4& yAxis, double dx, double dy, double zoom);
// One template unit along the normal per event: towards it for an upward
// right drag (dy < 0) or a forward wheel step (wheel > 0), else away.
glm::dvec3 StepAlongNormal(const glm::dvec4& normal, bool towards);

// The picture this many pixels wide becomes 250 template units wide;
// false (nothing to place) for a width of 0 or less, which a file that is
// no readable picture gives.
bool PlacementScaleForWidth(double width, glm::dvec2& scale);
